// The access records' Korean labels and their CSV, safe to open in a spreadsheet.
#include "access_log.hpp"

#include <array>
#include <utility>

#include "local_time.hpp"

namespace byeorisom::server {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 22> LABELS{{
    {action::SIGN_IN, "로그인"},
    {action::SIGN_IN_FAILURE, "로그인 실패"},
    {action::SIGN_OUT, "로그아웃"},
    {action::LIST, "사용자 목록 보기"},
    {action::VIEW, "사용자 기록 보기"},
    {action::DOWNLOAD, "기록 파일 내려받기"},
    {action::ADD_PLAYER, "사용자 추가"},
    {action::CHANGE_PLAYER, "사용자 정보 바꾸기"},
    {action::CHANGE_CAREGIVERS, "담당 보호자 바꾸기"},
    {action::CHANGE_MEDICINES, "약 목록 바꾸기"},
    {action::CHANGE_PASSWORD, "비밀번호 바꾸기"},
    {action::RESET_PASSWORD, "비밀번호 초기화"},
    {action::DISABLE_ACCOUNT, "계정 사용 중지"},
    {action::ENABLE_ACCOUNT, "계정 다시 사용"},
    {action::RELEASE_LOCK, "로그인 잠금 풀기"},
    {action::PAIR_CODE, "기기 연결 번호 만들기"},
    {action::PAIR_DEVICE, "기기 연결"},
    {action::REVOKE_DEVICE, "기기 연결 끊기"},
    {action::EXPORT, "사용자 자료 모두 내보내기"},
    {action::DELETE_PLAYER, "사용자 삭제"},
    {action::VIEW_ACCESS_RECORDS, "접속기록 보기"},
    {action::DOWNLOAD_ACCESS_RECORDS, "접속기록 내려받기"},
}};

}  // namespace

std::string action_label(std::string_view name) {
    for (const auto& [key, label] : LABELS) {
        if (key == name) {
            return std::string(label);
        }
    }
    return std::string(name);
}

std::string csv_cell(std::string_view value) {
    std::string cell(value);
    if (!cell.empty() && (cell[0] == '=' || cell[0] == '+' || cell[0] == '-' || cell[0] == '@' ||
                          cell[0] == '\t' || cell[0] == '\r')) {
        cell.insert(cell.begin(), '\'');
    }
    if (cell.find_first_of(",\"\r\n") == std::string::npos) {
        return cell;
    }
    std::string quoted = "\"";
    for (const char c : cell) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

std::string access_records_csv(const std::vector<AccessRecord>& records) {
    std::string out = "\xEF\xBB\xBF시각,계정,주소,사용자 번호,한 일,내려받은 까닭\r\n";
    for (const AccessRecord& record : records) {
        out += csv_cell(local_time_text(record.at)) + "," + csv_cell(record.caregiver) + "," +
               csv_cell(record.address) + "," +
               (record.player ? std::to_string(*record.player) : std::string()) + "," +
               csv_cell(action_label(record.action)) + "," + csv_cell(record.reason) + "\r\n";
    }
    return out;
}

}  // namespace byeorisom::server
