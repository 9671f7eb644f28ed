// The level plan and the making of each level: which medicines the player studies, the
// study screen that lists them, and the five questions asked about them. Every draw comes
// from the level manager's one generator, in a fixed order, so a seed replays a whole level.
#include "levels.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <numeric>
#include <utility>

namespace byeorisom {

namespace {

constexpr std::string_view STUDY_TITLE = "오늘 챙길 약입니다";
constexpr std::string_view STUDY_CLOSING = "약 이름과 때를 함께 외워 보세요.";
constexpr std::string_view PROMPT_TIME = "은 언제 드시나요?";
constexpr std::string_view PROMPT_RELATION = "은 식전인가요, 식후인가요?";
constexpr std::string_view PROMPT_BOTH = "은 언제 어떻게 드시나요?";

template <std::size_t N>
constexpr bool contains(const std::array<std::string_view, N>& table, std::string_view value) {
    return std::find(table.begin(), table.end(), value) != table.end();
}

// A question's answer must be among the candidates its wrong options are drawn from, or
// the answer would not be left out of them and could show twice.
constexpr bool every_rule_uses_known_words() {
    for (const Medicine& medicine : MEDICINES) {
        if (!contains(TIMES, medicine.time) || !contains(RELATIONS, medicine.relation)) {
            return false;
        }
    }
    return true;
}
static_assert(every_rule_uses_known_words(),
              "every medicine's time and relation must be listed in TIMES and RELATIONS");

std::string joined(std::string_view first, std::string_view separator, std::string_view second) {
    std::string text;
    text.reserve(first.size() + separator.size() + second.size());
    text.append(first).append(separator).append(second);
    return text;
}

// Moves `count` of the first `size` items, drawn without replacement, to the front in the
// order drawn. Each step picks uniformly among the items not yet drawn, so every ordered
// selection is equally likely (the first steps of a Fisher-Yates shuffle).
template <typename Items>
void draw_to_front(Items& items, std::size_t size, std::size_t count, std::mt19937& rng) {
    count = std::min(count, size);
    for (std::size_t i = 0; i < count; ++i) {
        std::uniform_int_distribution<std::size_t> pick(i, size - 1);
        std::swap(items[i], items[pick(rng)]);
    }
}

// An option's words: a time, a relation, or a time and a relation shown with a space
// between. Kept as views until chosen, so only the shown options become strings.
struct OptionWords {
    std::string_view first;
    std::string_view second;  // "" when the option is a single word
    friend bool operator==(const OptionWords&, const OptionWords&) = default;
    std::string text() const {
        return second.empty() ? std::string(first) : joined(first, " ", second);
    }
};

constexpr std::size_t MAX_CANDIDATES = TIMES.size() * RELATIONS.size();

StudyScreen make_study_screen(const std::vector<Medicine>& plan) {
    StudyScreen screen;
    screen.title = std::string(STUDY_TITLE);
    for (const Medicine& medicine : plan) {
        screen.lines.push_back(
            joined(medicine.name, " - ", joined(medicine.time, " ", medicine.relation)));
    }
    screen.lines.emplace_back();
    screen.lines.emplace_back(STUDY_CLOSING);
    return screen;
}

}  // namespace

LevelConfig get_level_config(int level_index) {
    if (level_index <= 6) {
        return {2, AskMode::time};
    }
    if (level_index <= 13) {
        return {3, AskMode::relation};
    }
    return {4, AskMode::both};
}

Trial make_trial(const Medicine& medicine, AskMode ask, std::mt19937& rng) {
    OptionWords answer;
    std::array<OptionWords, MAX_CANDIDATES> candidates{};
    std::size_t candidate_count = 0;
    std::string_view prompt_tail;
    switch (ask) {
        case AskMode::time:
            answer = {medicine.time, ""};
            for (std::string_view time : TIMES) {
                candidates[candidate_count++] = {time, ""};
            }
            prompt_tail = PROMPT_TIME;
            break;
        case AskMode::relation:
            answer = {medicine.relation, ""};
            for (std::string_view relation : RELATIONS) {
                candidates[candidate_count++] = {relation, ""};
            }
            prompt_tail = PROMPT_RELATION;
            break;
        case AskMode::both:
            answer = {medicine.time, medicine.relation};
            for (std::string_view time : TIMES) {
                for (std::string_view relation : RELATIONS) {
                    candidates[candidate_count++] = {time, relation};
                }
            }
            prompt_tail = PROMPT_BOTH;
            break;
    }
    candidate_count = static_cast<std::size_t>(
        std::remove(candidates.begin(),
                    candidates.begin() + static_cast<std::ptrdiff_t>(candidate_count), answer) -
        candidates.begin());

    const auto wrong_count = std::min<std::size_t>(OPTION_COUNT - 1, candidate_count);
    draw_to_front(candidates, candidate_count, wrong_count, rng);

    Trial trial;
    // The particle is always "은", whatever sound the name ends in: the game's fixed wording.
    trial.prompt = joined(medicine.name, "", prompt_tail);
    trial.answer = answer.text();
    trial.options.reserve(wrong_count + 1);
    for (std::size_t i = 0; i < wrong_count; ++i) {
        trial.options.push_back(candidates[i].text());
    }
    trial.options.push_back(trial.answer);
    std::shuffle(trial.options.begin(), trial.options.end(), rng);
    trial.correct_index =
        static_cast<int>(std::find(trial.options.begin(), trial.options.end(), trial.answer) -
                         trial.options.begin());
    trial.log_fields = {{"kind", std::string(ask_mode_name(ask))},
                        {"medicine", std::string(medicine.name)}};
    return trial;
}

std::string_view ask_mode_name(AskMode ask) {
    switch (ask) {
        case AskMode::time:
            return "time";
        case AskMode::relation:
            return "relation";
        case AskMode::both:
            return "both";
    }
    return "time";
}

LevelManager::LevelManager(std::mt19937::result_type seed) : rng_(seed) {}

bool LevelManager::use_medicines(const std::vector<PersonalMedicine>& list) {
    plan.clear();
    const bool usable = medicine_list_problem(list).empty();
    medicines_ = usable ? trimmed_list(list) : std::vector<PersonalMedicine>{};
    return usable;
}

void LevelManager::start_level(int level_index) {
    current_level = level_index;
    current_trial_index = 0;
    score = 0;
    const LevelConfig config = get_level_config(level_index);

    // The same draw over either source: a level asking for more medicines than the player's
    // list holds uses all of them, in the order drawn.
    const std::size_t source_size = medicines_.empty() ? MEDICINES.size() : medicines_.size();
    std::vector<std::size_t> rows(source_size);
    std::iota(rows.begin(), rows.end(), std::size_t{0});
    const auto plan_size = std::min(static_cast<std::size_t>(config.medicine_count), rows.size());
    draw_to_front(rows, rows.size(), plan_size, rng_);
    plan.clear();
    for (std::size_t i = 0; i < plan_size; ++i) {
        if (medicines_.empty()) {
            plan.push_back(MEDICINES[rows[i]]);
        } else {
            const PersonalMedicine& own = medicines_[rows[i]];
            plan.push_back({own.name, own.time, own.rule});
        }
    }

    study_screens = {make_study_screen(plan)};

    // A medicine may be asked about more than once, or not at all: picked with replacement.
    trials.clear();
    std::uniform_int_distribution<std::size_t> pick_medicine(0, plan.size() - 1);
    for (int i = 0; i < TRIALS_PER_LEVEL; ++i) {
        const Medicine& medicine = plan[pick_medicine(rng_)];
        trials.push_back(make_trial(medicine, config.ask, rng_));
    }
}

const Trial& LevelManager::get_current_trial() const {
    assert(!trials.empty() && "get_current_trial() needs a level: call start_level() first");
    if (trials.empty()) {
        // Unreachable in play; a build without asserts answers with a question that has
        // no options rather than reading past the end.
        static const Trial no_trial;
        return no_trial;
    }
    // After the last question the index stands one past the end; that question stays current.
    const auto last = static_cast<int>(trials.size()) - 1;
    return trials[static_cast<std::size_t>(std::clamp(current_trial_index, 0, last))];
}

bool LevelManager::check_answer(int option_index) {
    const Trial& trial = get_current_trial();
    const bool in_range =
        option_index >= 0 && static_cast<std::size_t>(option_index) < trial.options.size();
    if (!in_range || option_index != trial.correct_index) {
        return false;
    }
    ++score;
    return true;
}

bool LevelManager::next_trial() {
    const auto count = static_cast<int>(trials.size());
    // Once the level is over the index rests at the number of questions.
    current_trial_index = std::min(current_trial_index + 1, count);
    return current_trial_index < count;
}

bool LevelManager::is_last_level() const {
    return current_level >= TOTAL_LEVELS - 1;
}

void LevelManager::next_level() {
    ++current_level;
}

LevelInfo LevelManager::get_level_info() const {
    return {current_level + 1, current_trial_index + 1, static_cast<int>(trials.size()), score};
}

}  // namespace byeorisom
