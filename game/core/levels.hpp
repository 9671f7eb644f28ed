// The game's content: the level plan, the study screen that lists today's medicines,
// and the five multiple-choice questions of each level. All chance comes from the one
// generator the level manager owns.
#pragma once

#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "constants.hpp"
#include "medicine_list.hpp"

namespace byeorisom {

enum class AskMode { time, relation, both };

struct LevelConfig {
    int medicine_count = 0;  // medicines to remember in the level
    AskMode ask = AskMode::time;
};

LevelConfig get_level_config(int level_index);

struct StudyScreen {
    std::string title;               // drawn at the top of the board
    std::vector<std::string> lines;  // one under the other; "" is a blank line
    std::string image;               // picture under the title; "" = none
};

struct Trial {
    std::string prompt;
    std::string answer;
    std::vector<std::string> options;        // in display order
    int correct_index = 0;                   // where `answer` stands in `options`
    std::string image;                       // picture question; "" = none
    std::string study_text;                  // to study before answering; "" = none
    std::vector<std::string> option_images;  // pictures instead of labels; empty = none
    // What the answer log says of the question besides its options, as named values in
    // column order (here its kind and its medicine).
    std::vector<std::pair<std::string, std::string>> log_fields;
};

// The answer log's name for what a level asks: "time", "relation" or "both".
std::string_view ask_mode_name(AskMode ask);

struct LevelInfo {
    int level = 0;            // 1-based
    int question = 0;         // 1-based
    int total_questions = 0;  // questions in the level
    int score = 0;            // correct answers in this level
};

// One question about one medicine; reads only the content tables.
Trial make_trial(const Medicine& medicine, AskMode ask, std::mt19937& rng);

class LevelManager {
  public:
    explicit LevelManager(std::mt19937::result_type seed);

    int current_level = 0;
    int current_trial_index = 0;
    int score = 0;
    std::vector<Trial> trials;
    std::vector<StudyScreen> study_screens;
    std::vector<Medicine> plan;  // in the order drawn; views into the table or the list

    // The medicines later levels draw from: the player's own list when it can be used
    // (trimmed), else the built-in table. Clears the plan that may view the old list; false
    // when the list was refused and the table is used instead.
    bool use_medicines(const std::vector<PersonalMedicine>& list);
    // The list in use; empty while the built-in table is.
    const std::vector<PersonalMedicine>& medicines() const { return medicines_; }

    void start_level(int level_index);
    const Trial& get_current_trial() const;
    bool check_answer(int option_index);
    bool next_trial();
    bool is_last_level() const;
    void next_level();
    LevelInfo get_level_info() const;
    int get_total_levels() const { return TOTAL_LEVELS; }

  private:
    std::mt19937 rng_;
    std::vector<PersonalMedicine> medicines_;
};

}  // namespace byeorisom
