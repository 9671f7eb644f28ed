// The text table and the guide text, byte for byte as the player reads them.
#include "language.hpp"

namespace byeorisom {

const std::array<std::pair<std::string_view, std::string_view>, 21> TRANSLATIONS{{
    {"press_space", "화면을 눌러 시작하세요"},
    {"controls", "약을 언제 어떻게 드시는지 기억해 보세요."},
    {"level", "단계"},
    {"question", "문항"},
    {"score", "점수"},
    {"study_hint", "연구 힌트"},
    {"paper_basis", "복약 관리·할 일 기억 훈련 · 관련 연구를 참고했습니다"},
    {"study_now", "복약 규칙을 외워 두세요."},
    {"study_continue", "다 보셨으면 화면을 누르거나 스페이스를 누르세요."},
    {"complete", "단계를 마쳤습니다."},
    {"all_complete", "모든 단계를 마쳤습니다."},
    {"next_level", "화면을 누르면 다음 단계로 갑니다."},
    {"menu", "화면을 누르면 처음 화면으로 돌아갑니다."},
    {"press_i", "I: 게임 안내"},
    {"license_title", "게임 안내"},
    {"press_esc", "ESC 또는 화면 터치로 처음 화면으로 돌아갑니다."},
    {"pick_answer", "알맞은 것을 골라 주세요."},
    {"correct", "맞았습니다."},
    {"wrong", "규칙을 다시 떠올려 보세요."},
    {"level_score", "이번 단계 점수"},
    {"total_score", "전체 점수"},
}};

const std::string_view LICENSE_TEXT =
    "벼리솜 안내\n"
    "\n"
    "연구 힌트\n"
    "- '식사 뒤에', '자기 전에'처럼 어떤 일이 생기면 그때 할 일을 떠올리는 것을\n"
    "  전망기억이라고 합니다.\n"
    "- 복약 관리는 안전과 직접 이어지는 생활 과제입니다.\n"
    "- 약 이름만이 아니라 '언제, 식전인지 식후인지'까지 함께 외우는 것이 중요합니다.\n"
    "\n"
    "조작 방법\n"
    "- 먼저 오늘 챙길 약과 복용 규칙을 보여 드립니다. 천천히 외워 보세요.\n"
    "- 다 보셨으면 화면을 누르거나 스페이스를 누르세요.\n"
    "- 그다음 약을 언제 어떻게 드시는지 물어봅니다.\n"
    "- 앞 단계는 '언제'만, 뒤 단계는 '언제 + 식전·식후'까지 맞춰야 합니다.\n"
    "\n"
    "이 게임에 나오는 약과 규칙은 훈련을 위해 지어낸 것입니다.\n"
    "실제 복약은 반드시 의사·약사의 안내를 따르십시오.\n"
    "\n"
    "이 게임은 인지 훈련을 돕는 도구이며, 치매를 진단하거나 치료하지 않습니다.\n"
    "특정 기관의 검사나 프로그램과는 관련이 없습니다.\n"
    "자세한 참고 연구는 함께 들어 있는 RESEARCH_BASIS.md 에 적어 두었습니다.\n";

const std::array<std::string_view, 3> GUIDE_HEADINGS{"벼리솜 안내", "연구 힌트", "조작 방법"};

std::string_view LanguageManager::get_text(std::string_view key) const {
    for (const auto& [row_key, text] : TRANSLATIONS) {
        if (row_key == key) {
            return text;
        }
    }
    return key;
}

}  // namespace byeorisom
