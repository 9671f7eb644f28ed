// Tests of the level plan and of the questions: the wording the player reads, the option
// sets of each kind of level, the level manager's contract with the engine, and whether
// the draws are fair.
#include "levels.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace byeorisom {
namespace {

// The level tests sort these before comparing them with a question's options, so their order is
// free there. In all_pairs the order does matter, because it fixes the place at which each pair is
// counted.
const std::vector<std::string> ALL_TIMES = {"아침", "낮", "저녁", "밤"};
const std::vector<std::string> ALL_RELATIONS = {"식전", "식후", "자기 전"};

// Every medicine's study line as the player must read it.
const std::map<std::string, std::string> STUDY_LINE_OF = {
    {"혈압약", "혈압약 - 아침 식후"},  {"당뇨약", "당뇨약 - 아침 식전"},
    {"소화제", "소화제 - 저녁 식후"},  {"관절약", "관절약 - 저녁 식후"},
    {"수면제", "수면제 - 밤 자기 전"}, {"비타민", "비타민 - 아침 식후"},
    {"위장약", "위장약 - 낮 식전"},    {"눈 영양제", "눈 영양제 - 저녁 식후"},
};

// The time is the outer loop, so the 12 pairs stand in blocks of three and a pair's index is time
// index * 3 + relation index: "저녁 식후" sits at 2 * 3 + 1 = 7. The single space must match the one
// in a combined answer, since pairs are compared as whole strings.
std::vector<std::string> all_pairs() {
    std::vector<std::string> pairs;
    for (const auto& time : ALL_TIMES) {
        for (const auto& relation : ALL_RELATIONS) {
            pairs.push_back(time + " " + relation);
        }
    }
    return pairs;
}

// The particle 은 is part of the fixed tail whatever sound the name ends in, so name + tail must
// equal the prompt character for character. The tests find a question's medicine through this
// text, so a change of wording has to be made here as well.
std::string prompt_tail(AskMode ask) {
    switch (ask) {
        case AskMode::time:
            return "은 언제 드시나요?";
        case AskMode::relation:
            return "은 식전인가요, 식후인가요?";
        case AskMode::both:
            return "은 언제 어떻게 드시나요?";
    }
    // Reached just for a value outside the three modes. The switch has no default, which lets a
    // compiler warn when a new mode is added without a tail.
    return "";
}

// The plan entry a question asks about, found from the name its prompt begins with.
int plan_slot_of(const std::vector<Medicine>& plan, const Trial& trial, AskMode ask) {
    for (std::size_t i = 0; i < plan.size(); ++i) {
        // The whole prompt is compared, not just its start, so -1 can mean a medicine outside the
        // plan or a prompt worded for another kind of question.
        if (trial.prompt == std::string(plan[i].name) + prompt_tail(ask)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The row serves as a digit of the plan codes in the fairness test, so it must be the position in
// MEDICINES and not the position in the plan.
int table_row_of(const Medicine& medicine) {
    for (std::size_t i = 0; i < MEDICINES.size(); ++i) {
        if (MEDICINES[i].name == medicine.name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

TEST(LevelConfig, FollowsThePlanOfTwentyLevels) {
    struct Case {
        int index;
        int medicines;
        AskMode ask;
    };
    // The pairs 6/7 and 13/14 sit on either side of each change of kind. The last two cases lie
    // outside 0 to 19 and must fall back to the nearest end: -1 reads as the first level, 20 as
    // the last.
    const Case cases[] = {
        {0, 2, AskMode::time},      {6, 2, AskMode::time},  {7, 3, AskMode::relation},
        {13, 3, AskMode::relation}, {14, 4, AskMode::both}, {19, 4, AskMode::both},
        {-1, 2, AskMode::time},     {20, 4, AskMode::both},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level index " + std::to_string(c.index));
        const LevelConfig config = get_level_config(c.index);
        EXPECT_EQ(config.medicine_count, c.medicines);
        EXPECT_EQ(config.ask, c.ask);
    }
}

TEST(MakeTrial, PromptsAndAnswersAreWordedExactly) {
    // Rows are picked by number, and the two asserts below stop the test at once if the table is
    // reordered, before the wording checks could fail for a misleading reason. One name contains a
    // space, and the other medicine has a relation that contains one.
    const Medicine& eye_vitamins = MEDICINES[7];
    const Medicine& sleeping_pill = MEDICINES[4];
    ASSERT_EQ(eye_vitamins.name, "눈 영양제");
    ASSERT_EQ(sleeping_pill.name, "수면제");
    struct Case {
        const Medicine* medicine;
        AskMode ask;
        std::string prompt;
        std::string answer;
        std::size_t option_count;
    };
    // The option count follows the kind of question: all four times, all three relations, or four
    // pairs out of the twelve. The sleeping pill's relation is neither of the two its prompt
    // mentions, yet it must still be the answer.
    const Case cases[] = {
        {&eye_vitamins, AskMode::time, "눈 영양제은 언제 드시나요?", "저녁", 4},
        {&eye_vitamins, AskMode::relation, "눈 영양제은 식전인가요, 식후인가요?", "식후", 3},
        {&eye_vitamins, AskMode::both, "눈 영양제은 언제 어떻게 드시나요?", "저녁 식후", 4},
        {&sleeping_pill, AskMode::relation, "수면제은 식전인가요, 식후인가요?", "자기 전", 3},
        {&sleeping_pill, AskMode::both, "수면제은 언제 어떻게 드시나요?", "밤 자기 전", 4},
    };
    // One generator runs through all the cases, so each starts from a different state. The
    // expectations hold for any draw; the seed just makes a failure repeatable.
    std::mt19937 rng(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt);
        const Trial trial = make_trial(*c.medicine, c.ask, rng);
        EXPECT_EQ(trial.prompt, c.prompt);
        EXPECT_EQ(trial.answer, c.answer);
        // These are ASSERTs because the lookup below indexes the options with correct_index. A
        // wrong size or index has to end the test before that read.
        ASSERT_EQ(trial.options.size(), c.option_count);
        ASSERT_GE(trial.correct_index, 0);
        ASSERT_LT(trial.correct_index, static_cast<int>(trial.options.size()));
        EXPECT_EQ(trial.options[static_cast<std::size_t>(trial.correct_index)], c.answer);
        // Exactly one copy of the answer may be offered; with a second one the player could pick
        // the right text and be marked wrong, since scoring goes by index.
        EXPECT_EQ(std::count(trial.options.begin(), trial.options.end(), c.answer), 1);
        EXPECT_EQ(trial.image, "");
        EXPECT_EQ(trial.study_text, "");
        EXPECT_TRUE(trial.option_images.empty());
    }
}

// Plays many levels of each kind and checks every screen and question they produce.
TEST(LevelManagerLevels, EachKindOfLevelHasItsPlanStudyScreenAndOptions) {
    struct Case {
        int index;
        std::size_t medicines;
        AskMode ask;
    };
    const Case cases[] = {
        {0, 2, AskMode::time},      {6, 2, AskMode::time},  {7, 3, AskMode::relation},
        {13, 3, AskMode::relation}, {14, 4, AskMode::both}, {19, 4, AskMode::both},
    };
    const std::vector<std::string> pairs = all_pairs();
    // The same manager plays all 6 * 40 = 240 levels, so every start_level must replace the plan,
    // study screens and trials of the level before. Anything appended instead would break the size
    // checks from the second round on.
    LevelManager manager(2024);
    for (const Case& c : cases) {
        for (int round = 0; round < 40; ++round) {
            SCOPED_TRACE("level index " + std::to_string(c.index));
            manager.start_level(c.index);

            ASSERT_EQ(manager.plan.size(), c.medicines);
            std::set<std::string> names;
            for (const Medicine& medicine : manager.plan) {
                names.emplace(medicine.name);
            }
            EXPECT_EQ(names.size(), c.medicines) << "a plan never holds a medicine twice";

            ASSERT_EQ(manager.study_screens.size(), 1u);
            const StudyScreen& screen = manager.study_screens[0];
            EXPECT_EQ(screen.title, "오늘 챙길 약입니다");
            EXPECT_EQ(screen.image, "");
            // The two extra lines are a blank separator and the closing hint. With 2 medicines
            // there are 4 lines: the medicines at 0 and 1, the blank at 2 and the hint at 3.
            ASSERT_EQ(screen.lines.size(), c.medicines + 2);
            for (std::size_t i = 0; i < c.medicines; ++i) {
                // Study lines must follow the order of the plan. The at() call throws for a name
                // missing from the map, so a medicine added to the table needs its line there too.
                EXPECT_EQ(screen.lines[i], STUDY_LINE_OF.at(std::string(manager.plan[i].name)));
            }
            EXPECT_EQ(screen.lines[c.medicines], "");
            EXPECT_EQ(screen.lines[c.medicines + 1], "약 이름과 때를 함께 외워 보세요.");

            ASSERT_EQ(manager.trials.size(), 5u);
            for (const Trial& trial : manager.trials) {
                SCOPED_TRACE(trial.prompt);
                const int slot = plan_slot_of(manager.plan, trial, c.ask);
                ASSERT_GE(slot, 0) << "every question asks about a planned medicine";
                const Medicine& medicine = manager.plan[static_cast<std::size_t>(slot)];
                // A sorted copy makes the comparison independent of the shuffle. The trial's own
                // list must stay in its drawn order, because correct_index refers to that order.
                std::vector<std::string> options = trial.options;
                std::sort(options.begin(), options.end());
                switch (c.ask) {
                    case AskMode::time: {
                        std::vector<std::string> expected = ALL_TIMES;
                        std::sort(expected.begin(), expected.end());
                        EXPECT_EQ(options, expected);
                        EXPECT_EQ(trial.answer, medicine.time);
                        break;
                    }
                    case AskMode::relation: {
                        std::vector<std::string> expected = ALL_RELATIONS;
                        std::sort(expected.begin(), expected.end());
                        EXPECT_EQ(options, expected);
                        EXPECT_EQ(trial.answer, medicine.relation);
                        break;
                    }
                    case AskMode::both:
                        // The wrong pairs are drawn at random, so no fixed set can be expected.
                        // What can be checked is the count, that none repeats (adjacent_find
                        // relies on the sort above) and that each is one of the 12 valid pairs.
                        ASSERT_EQ(options.size(), 4u);
                        EXPECT_EQ(std::adjacent_find(options.begin(), options.end()),
                                  options.end());
                        for (const std::string& option : options) {
                            EXPECT_NE(std::find(pairs.begin(), pairs.end(), option), pairs.end())
                                << option;
                        }
                        EXPECT_EQ(trial.answer, std::string(medicine.time) + " " +
                                                    std::string(medicine.relation));
                        break;
                }
                ASSERT_GE(trial.correct_index, 0);
                ASSERT_LT(trial.correct_index, static_cast<int>(trial.options.size()));
                EXPECT_EQ(trial.options[static_cast<std::size_t>(trial.correct_index)],
                          trial.answer);
            }
        }
    }
}

// Each question picks its medicine afresh: one may come up three times while another of
// the plan is never asked about.
TEST(LevelManagerLevels, QuestionsPickTheirMedicineWithReplacement) {
    LevelManager manager(11);
    bool asked_three_times = false;
    bool left_unasked = false;
    // A fair draw of 5 questions from 4 medicines asks one of them three times or more in about
    // 41% of levels and leaves one out in about 77%, so 200 rounds make missing either practically
    // impossible. If all four had to be asked before a repeat, neither flag could ever be set.
    for (int round = 0; round < 200; ++round) {
        manager.start_level(14);
        std::map<int, int> times_asked;
        for (const Trial& trial : manager.trials) {
            // Subjects drawn as slots 0, 0, 2, 0, 1 give the map {0:3, 1:1, 2:1}: an entry of 3
            // sets one flag and a size of 3 against a plan of 4 sets the other. A prompt that
            // matches no planned medicine lands under -1 and is rejected below.
            ++times_asked[plan_slot_of(manager.plan, trial, AskMode::both)];
        }
        ASSERT_EQ(times_asked.count(-1), 0u);
        left_unasked = left_unasked || times_asked.size() < manager.plan.size();
        for (const auto& entry : times_asked) {
            asked_three_times = asked_three_times || entry.second >= 3;
        }
    }
    EXPECT_TRUE(asked_three_times);
    EXPECT_TRUE(left_unasked);
}

TEST(LevelManagerLevels, TheSameSeedReplaysTheSameLevels) {
    LevelManager first(99);
    LevelManager second(99);
    // Each kind of level is visited and the last one is started twice in a row. The managers stay
    // in step only while every start uses up the same random numbers in both.
    for (int index : {0, 7, 14, 14}) {
        first.start_level(index);
        second.start_level(index);
        ASSERT_EQ(first.plan.size(), second.plan.size());
        for (std::size_t i = 0; i < first.plan.size(); ++i) {
            EXPECT_EQ(first.plan[i].name, second.plan[i].name);
        }
        ASSERT_EQ(first.trials.size(), second.trials.size());
        for (std::size_t i = 0; i < first.trials.size(); ++i) {
            EXPECT_EQ(first.trials[i].prompt, second.trials[i].prompt);
            EXPECT_EQ(first.trials[i].options, second.trials[i].options);
        }
    }
}

TEST(LevelManagerContract, StartsEmpty) {
    // The manager is const, so get_total_levels must stay callable without changing it. A
    // current_level of 0 is also the index of the first level, so it does not tell whether a level
    // was started; the empty trials do.
    const LevelManager manager(1);
    EXPECT_EQ(manager.current_level, 0);
    EXPECT_EQ(manager.current_trial_index, 0);
    EXPECT_EQ(manager.score, 0);
    EXPECT_TRUE(manager.trials.empty());
    EXPECT_TRUE(manager.study_screens.empty());
    EXPECT_TRUE(manager.plan.empty());
    EXPECT_EQ(manager.get_total_levels(), 20);
}

TEST(LevelManagerContract, NextTrialMovesThroughFiveQuestionsThenStops) {
    LevelManager manager(3);
    manager.start_level(14);
    // Addresses are compared, not contents: get_current_trial must hand out the element inside
    // trials and not a copy.
    EXPECT_EQ(&manager.get_current_trial(), &manager.trials[0]);
    for (std::size_t i = 1; i < 5; ++i) {
        EXPECT_TRUE(manager.next_trial());
        EXPECT_EQ(manager.current_trial_index, static_cast<int>(i));
        EXPECT_EQ(&manager.get_current_trial(), &manager.trials[i]);
    }
    // The fifth call returns false and leaves the index at 5, one past the last question; a
    // further call must not push it on. Meanwhile the current trial stays the last one, so a
    // screen drawn after the end still has a valid question to read.
    for (int extra = 0; extra < 2; ++extra) {
        EXPECT_FALSE(manager.next_trial());
        EXPECT_EQ(manager.current_trial_index, 5);
        EXPECT_EQ(&manager.get_current_trial(), &manager.trials[4]);
    }
}

TEST(LevelManagerContract, CheckAnswerScoresOnlyTheCorrectIndex) {
    LevelManager manager(5);
    manager.start_level(0);
    // Moves off the first question, so that answers are judged against the current trial and the
    // index of 1 can be checked at the end.
    manager.next_trial();
    const Trial& trial = manager.get_current_trial();
    const int correct = trial.correct_index;
    const int option_count = static_cast<int>(trial.options.size());

    // The range goes one step beyond the options at both ends. With 4 options it tries -1 to 4
    // without the correct index, which makes five wrong answers, two of them out of range, and
    // none may score.
    for (int wrong = -1; wrong <= option_count; ++wrong) {
        if (wrong != correct) {
            EXPECT_FALSE(manager.check_answer(wrong)) << "index " << wrong;
        }
    }
    EXPECT_EQ(manager.score, 0);
    EXPECT_TRUE(manager.check_answer(correct));
    EXPECT_EQ(manager.score, 1);
    // A right answer scores again when it is given again for the same question. The caller
    // therefore has to call next_trial between answers to get one point per question.
    EXPECT_TRUE(manager.check_answer(correct));
    EXPECT_EQ(manager.score, 2);
    EXPECT_EQ(manager.current_trial_index, 1) << "answering does not move on";
    EXPECT_EQ(&manager.get_current_trial(), &manager.trials[1]);
}

TEST(LevelManagerContract, LevelInfoBeforeAndAfterTheLastQuestion) {
    LevelManager manager(8);
    manager.start_level(9);
    LevelInfo info = manager.get_level_info();
    // The info is counted from 1 for display while the manager counts from 0: index 9 reads as
    // level 10 and trial 0 as question 1.
    EXPECT_EQ(info.level, 10);
    EXPECT_EQ(info.question, 1);
    EXPECT_EQ(info.total_questions, 5);
    EXPECT_EQ(info.score, 0);

    int right = 0;
    // Questions 0, 2 and 4 are answered, which gives the 3 points expected below. The loop ends
    // when next_trial returns false, by which time the trial index is 5 and the displayed question
    // is therefore 6.
    do {
        if (manager.current_trial_index % 2 == 0) {
            right += manager.check_answer(manager.get_current_trial().correct_index) ? 1 : 0;
        }
    } while (manager.next_trial());
    info = manager.get_level_info();
    EXPECT_EQ(right, 3);
    EXPECT_EQ(info.level, 10);
    EXPECT_EQ(info.question, 6) << "the summary reads question 6 of 5";
    EXPECT_EQ(info.total_questions, 5);
    EXPECT_EQ(info.score, 3);
}

TEST(LevelManagerContract, StartLevelStartsTheCountsAfresh) {
    LevelManager manager(13);
    manager.start_level(3);
    // Leaves a score of 1 and a trial index of 5 behind, so that a start_level which forgot to
    // reset either would be noticed.
    manager.check_answer(manager.get_current_trial().correct_index);
    while (manager.next_trial()) {
    }
    manager.start_level(4);
    EXPECT_EQ(manager.current_level, 4);
    EXPECT_EQ(manager.current_trial_index, 0);
    EXPECT_EQ(manager.score, 0);
    EXPECT_EQ(&manager.get_current_trial(), &manager.trials[0]);
}

TEST(LevelManagerContract, LastLevelIsIndexNineteenAndNextLevelOnlyCounts) {
    LevelManager manager(21);
    manager.start_level(18);
    EXPECT_FALSE(manager.is_last_level());
    // This has to be a copy; a reference to manager.trials would be compared with itself and could
    // not show a rebuild.
    const std::vector<Trial> level_18_trials = manager.trials;
    manager.next_level();
    EXPECT_EQ(manager.current_level, 19);
    EXPECT_TRUE(manager.is_last_level());
    EXPECT_EQ(manager.trials.size(), level_18_trials.size()) << "next_level builds nothing";
    EXPECT_EQ(manager.trials[0].prompt, level_18_trials[0].prompt);
    // After next_level the index and the trials belong to different levels until start_level is
    // called with the new index, which is the order a caller has to keep.
    manager.start_level(manager.current_level);
    EXPECT_TRUE(manager.is_last_level());
    for (int index = 0; index < 19; ++index) {
        // Sets the index directly while the trials of level 19 stay in place, so is_last_level has
        // to answer from current_level and not from what was last built.
        manager.current_level = index;
        EXPECT_FALSE(manager.is_last_level()) << "index " << index;
    }
}

// GoogleTest runs suites whose name ends in DeathTest before the others, which is why this test
// has a suite name of its own.
TEST(LevelManagerContractDeathTest, CurrentTrialBeforeAnyLevelIsAProgrammingError) {
    LevelManager manager(1);
#ifdef NDEBUG
    // Without asserts the mistake must still not read out of bounds, nor score.
    EXPECT_TRUE(manager.get_current_trial().options.empty());
    // With no options there is no right answer, so even index 0, the most likely default, must be
    // refused.
    EXPECT_FALSE(manager.check_answer(0));
    EXPECT_EQ(manager.score, 0);
#else
    // The statement runs in a child process, and the text is matched against what that process
    // prints on stderr, so the assertion has to mention start_level.
    EXPECT_DEATH(manager.get_current_trial(), "start_level");
#endif
}

// Pearson's statistic of `counts` against equal chances over `cells` cells; `counts` may
// hold spare slots that no draw can reach, and cells never drawn count with an observed 0.
double chi_square(const std::vector<std::int64_t>& counts, std::int64_t cells) {
    std::int64_t total = 0;
    std::int64_t seen = 0;
    for (const std::int64_t count : counts) {
        total += count;
        seen += count > 0 ? 1 : 0;
    }
    const double expected = static_cast<double>(total) / static_cast<double>(cells);
    // A cell never drawn adds (0 - expected)² / expected, which is just expected, so such cells
    // are added in one go and spare slots cost nothing. Counts {4, 2, 0, 0} over 3 cells: expected
    // is 2, one unseen cell adds 2, the 4 adds 2² / 2 = 2 and the 2 adds 0, giving 4.
    double statistic = static_cast<double>(cells - seen) * expected;
    for (const std::int64_t count : counts) {
        if (count > 0) {
            const double difference = static_cast<double>(count) - expected;
            statistic += difference * difference / expected;
        }
    }
    return statistic;
}

// Over many levels of each kind, every ordered plan, every plan entry as the subject of a
// question and every position of the right answer must come up about equally often; so
// must every wrong pair a combined question can offer, counted by its place among the 11.
TEST(LevelManagerFairness, DrawsAreUniformAtEveryKindOfLevel) {
    constexpr int LEVELS = 16'800;  // 10 expected draws for each of the 1680 four-medicine plans
    struct Case {
        int index;
        std::int64_t plans;  // ordered selections of the medicines from 8
        std::int64_t medicines;
        std::int64_t options;
        // Critical values: the 99.9th percentile of chi-square at (cells - 1) degrees of freedom.
        double plan_limit;
        double medicine_limit;
        double position_limit;
    };
    // The number of cells sets the limit. At index 0 there are 8 * 7 = 56 ordered plans, so 55
    // degrees of freedom; 2 medicines leave 1 and 4 options leave 3. Changing a level's medicine
    // or option count means looking up new limits.
    const Case cases[] = {
        {0, 8 * 7, 2, 4, 93.17, 10.83, 16.27},
        {7, 8 * 7 * 6, 3, 3, 420.72, 13.82, 13.82},
        {14, 8 * 7 * 6 * 5, 4, 4, 1863.79, 16.27, 16.27},
    };
    // 99.9th percentile of chi-square at 10 degrees of freedom (11 candidate places, less one).
    constexpr double WRONG_PAIR_LIMIT = 29.59;
    const std::vector<std::string> pairs = all_pairs();
    // One place fewer than there are pairs, because the right answer is never a wrong candidate.
    // The tally lies outside the loop over the cases, but just the combined level fills it.
    std::vector<std::int64_t> wrong_pairs(pairs.size() - 1);
    // The fixed seed makes the result the same on each run. A new seed or a change in how numbers
    // are drawn gives a new sample, and a fair generator can then exceed any one limit by chance,
    // about once in a thousand times.
    LevelManager manager(20250314);
    for (const Case& c : cases) {
        SCOPED_TRACE("level index " + std::to_string(c.index));
        const AskMode ask = get_level_config(c.index).ask;
        std::vector<std::int64_t> plans(8 * 8 * 8 * 8);  // a plan's rows read as base-8 digits
        std::vector<std::int64_t> medicines(static_cast<std::size_t>(c.medicines));
        std::vector<std::int64_t> positions(static_cast<std::size_t>(c.options));
        for (int level = 0; level < LEVELS; ++level) {
            manager.start_level(c.index);
            std::size_t code = 0;
            std::vector<std::string> prompts;
            for (const Medicine& medicine : manager.plan) {
                // A plan with rows 7, 6 gets the code 7 * 8 + 6 = 62, and 6, 7 gets 55, so order
                // counts. Plans within one case have equal length, so two different plans cannot
                // share a code.
                code = code * 8 + static_cast<std::size_t>(table_row_of(medicine));
                // The prompts are kept in plan order, so the position at which a question's prompt
                // is found is also the slot of its medicine.
                prompts.push_back(std::string(medicine.name) + prompt_tail(ask));
            }
            ++plans.at(code);
            for (const Trial& trial : manager.trials) {
                const auto asked = std::find(prompts.begin(), prompts.end(), trial.prompt);
                ASSERT_NE(asked, prompts.end()) << trial.prompt;
                ++medicines.at(static_cast<std::size_t>(asked - prompts.begin()));
                ++positions.at(static_cast<std::size_t>(trial.correct_index));
                if (ask == AskMode::both) {
                    // Removing the right pair closes the gap, so that places from questions with
                    // different answers can be pooled. If the answer is pair 7, pair 3 counts at
                    // place 3 and pair 9 at place 8.
                    std::vector<std::string> candidates = pairs;
                    candidates.erase(std::find(candidates.begin(), candidates.end(), trial.answer));
                    for (const std::string& option : trial.options) {
                        const auto place = std::find(candidates.begin(), candidates.end(), option);
                        // The right answer was taken out of the candidates, so its option is not
                        // found and is skipped; the three wrong ones are counted.
                        if (place != candidates.end()) {
                            ++wrong_pairs.at(static_cast<std::size_t>(place - candidates.begin()));
                        }
                    }
                }
            }
        }
        const double plan_statistic = chi_square(plans, c.plans);
        const double medicine_statistic = chi_square(medicines, c.medicines);
        const double position_statistic = chi_square(positions, c.options);
        EXPECT_LT(plan_statistic, c.plan_limit);
        EXPECT_LT(medicine_statistic, c.medicine_limit);
        EXPECT_LT(position_statistic, c.position_limit);
        // The statistics go into the test's XML report even when they pass, so drift towards a
        // limit can be seen. The level index keeps the keys apart, as a repeated key would
        // overwrite the earlier value.
        RecordProperty("chi_square_level_" + std::to_string(c.index),
                       std::to_string(plan_statistic) + " " + std::to_string(medicine_statistic) +
                           " " + std::to_string(position_statistic));
    }
    // Three different wrong pairs per question spread a little less than independent draws,
    // so a fair generator stays under this limit even more often than one run in a thousand.
    const double wrong_pair_statistic = chi_square(wrong_pairs, 11);
    EXPECT_LT(wrong_pair_statistic, WRONG_PAIR_LIMIT);
    RecordProperty("chi_square_wrong_pairs", std::to_string(wrong_pair_statistic));
}

// Personal lists of each size the tests play with: names the built-in table does not have,
// and rules a question must read from the list, not from the table.
std::vector<PersonalMedicine> own_list(std::size_t size) {
    // 당뇨약 is taken in the evening here but in the morning in the built-in table, so an answer read
    // from the table shows up as wrong. The other names bring in Latin letters, digits, brackets,
    // a hyphen, a middle dot and spaces.
    const std::vector<PersonalMedicine> eight = {
        {"혈압약", "아침", "식후"},    {"당뇨약", "저녁", "식전"},  {"수면제", "밤", "자기 전"},
        {"Omega-3", "낮", "식후"},     {"칼슘(2정)", "밤", "식전"}, {"비타민·철분", "아침", "식전"},
        {"유산균 A", "낮", "자기 전"}, {"안약", "저녁", "식후"},
    };
    // Returns the first entries, so a shorter list is a prefix of a longer one. The size must not
    // exceed 8, or the end iterator would pass the end of the list.
    return {eight.begin(), eight.begin() + static_cast<std::ptrdiff_t>(size)};
}

// With a list, a level plans its medicines from the list only (all of them when it asks for
// more than the list holds), lists each with the list's own rule, and asks only about them.
TEST(LevelManagerOwnList, LevelsDrawFromTheListWithItsRules) {
    struct Case {
        std::size_t list_size;
        int index;
        std::size_t planned;
    };
    // The planned count is the smaller of the list size and what the level asks for: level 14 asks
    // for 4, so a list of 2 gives 2, a list of 3 gives 3 and a list of 8 gives 4.
    const Case cases[] = {
        {2, 0, 2},  {2, 7, 2}, {2, 14, 2}, {3, 0, 2},  {3, 7, 3},
        {3, 14, 3}, {8, 0, 2}, {8, 7, 3},  {8, 14, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("list of " + std::to_string(c.list_size) + ", level index " +
                     std::to_string(c.index));
        const std::vector<PersonalMedicine> list = own_list(c.list_size);
        // Holds pointers into list, so list must stay alive and unchanged for as long as the map
        // is used.
        std::map<std::string, const PersonalMedicine*> rule_of;
        for (const PersonalMedicine& medicine : list) {
            rule_of[medicine.name] = &medicine;
        }
        LevelManager manager(4242);
        ASSERT_TRUE(manager.use_medicines(list));
        const AskMode ask = get_level_config(c.index).ask;
        for (int round = 0; round < 30; ++round) {
            manager.start_level(c.index);
            ASSERT_EQ(manager.plan.size(), c.planned);
            std::set<std::string> names;
            for (std::size_t i = 0; i < manager.plan.size(); ++i) {
                const Medicine& medicine = manager.plan[i];
                const std::string name(medicine.name);
                // Must be an ASSERT: operator[] on a name that is not in the map would insert a
                // null pointer, which the lines below would then dereference.
                ASSERT_EQ(rule_of.count(name), 1u) << name << " is not on the list";
                names.insert(name);
                EXPECT_EQ(manager.study_screens.at(0).lines.at(i),
                          name + " - " + rule_of[name]->time + " " + rule_of[name]->rule);
            }
            EXPECT_EQ(names.size(), c.planned) << "a plan never holds a medicine twice";
            for (const Trial& trial : manager.trials) {
                const int slot = plan_slot_of(manager.plan, trial, ask);
                ASSERT_GE(slot, 0) << trial.prompt;
                const PersonalMedicine& own =
                    *rule_of[std::string(manager.plan[static_cast<std::size_t>(slot)].name)];
                const std::string expected = ask == AskMode::time       ? own.time
                                             : ask == AskMode::relation ? own.rule
                                                                        : own.time + " " + own.rule;
                EXPECT_EQ(trial.answer, expected) << trial.prompt;
                // The log field is read by position, so the medicine's name has to stay the second
                // entry of log_fields.
                EXPECT_EQ(trial.log_fields.at(1).second, own.name) << "the answer log's medicine";
            }
        }
    }
}

// Whatever the list's size, every ordered plan and every plan entry as a question's subject
// comes up about equally often.
TEST(LevelManagerOwnList, DrawsFromTheListAreUniform) {
    struct Case {
        std::size_t list_size;
        int index;
        std::int64_t plans;  // ordered selections possible
        std::int64_t planned;
        // 99.9th percentiles of chi-square at (cells - 1) degrees of freedom.
        double plan_limit;
        double medicine_limit;
    };
    // When the list is shorter than the level asks for, the order of the plan is all that varies:
    // a list of 2 has 2 ordered plans at level 14 and a list of 3 has 3 * 2 * 1 = 6 at level 7.
    const Case cases[] = {
        {2, 0, 2, 2, 10.83, 10.83},       {2, 14, 2, 2, 10.83, 10.83},
        {3, 0, 6, 2, 20.52, 10.83},       {3, 7, 6, 3, 20.52, 13.82},
        {8, 0, 56, 2, 93.17, 10.83},      {8, 7, 336, 3, 420.72, 13.82},
        {8, 14, 1680, 4, 1863.79, 16.27},
    };
    LevelManager manager(777);
    for (const Case& c : cases) {
        SCOPED_TRACE("list of " + std::to_string(c.list_size) + ", level index " +
                     std::to_string(c.index));
        const std::vector<PersonalMedicine> list = own_list(c.list_size);
        ASSERT_TRUE(manager.use_medicines(list));
        const AskMode ask = get_level_config(c.index).ask;
        const auto row_of = [&](std::string_view name) {
            for (std::size_t i = 0; i < list.size(); ++i) {
                if (list[i].name == name) {
                    return i;
                }
            }
            // The list's size stands for "not found", and the ASSERT_LT at the call turns it into
            // a failure before it can become part of a code.
            return list.size();
        };
        // A plan's rows read as digits in base (list size); spare codes stay at zero.
        std::size_t codes = 1;
        for (std::int64_t i = 0; i < c.planned; ++i) {
            // A list of 2 with 2 planned gives 4 codes. The plans 0, 1 and 1, 0 get codes 1 and 2,
            // while 0 and 3 would need a repeated medicine and stay empty.
            codes *= c.list_size;
        }
        std::vector<std::int64_t> plans(codes);
        std::vector<std::int64_t> subjects(static_cast<std::size_t>(c.planned));
        // Aims at 10 expected draws per plan but plays at least 2000 levels, so small cases are
        // well sampled too: 6 plans would need just 60 levels and get 2000, while 1680 plans get
        // 16800.
        const std::int64_t levels = std::max<std::int64_t>(10 * c.plans, 2000);
        for (std::int64_t level = 0; level < levels; ++level) {
            manager.start_level(c.index);
            std::size_t code = 0;
            for (const Medicine& medicine : manager.plan) {
                const std::size_t row = row_of(medicine.name);
                ASSERT_LT(row, list.size());
                code = code * c.list_size + row;
            }
            ++plans.at(code);
            for (const Trial& trial : manager.trials) {
                // A prompt that matches no planned medicine gives -1, which turns into a huge
                // index; at() then throws and the test fails instead of writing outside the tally.
                ++subjects.at(static_cast<std::size_t>(plan_slot_of(manager.plan, trial, ask)));
            }
        }
        EXPECT_LT(chi_square(plans, c.plans), c.plan_limit);
        EXPECT_LT(chi_square(subjects, c.planned), c.medicine_limit);
    }
}

// A list that cannot be used leaves the built-in table in play; an empty list brings it back,
// and the seed then replays exactly what a manager that never had a list draws.
TEST(LevelManagerOwnList, NoListOrARefusedListPlaysTheTableAsAlways) {
    LevelManager plain(31);
    LevelManager listed(31);
    ASSERT_TRUE(listed.use_medicines(own_list(3)));
    EXPECT_EQ(listed.medicines().size(), 3u);
    // Refusing a list also discards the list of three accepted before it: the manager goes back to
    // the table and does not keep the earlier list.
    EXPECT_FALSE(listed.use_medicines({{"<b>", "아침", "식후"}, {"약", "밤", "식전"}}));
    EXPECT_TRUE(listed.medicines().empty());
    ASSERT_TRUE(listed.use_medicines(own_list(2)));
    ASSERT_TRUE(listed.use_medicines({}));
    EXPECT_TRUE(listed.plan.empty()) << "a new list drops the plan that viewed the old one";
    // The managers match only if accepting, refusing and clearing lists left the random sequence
    // where an untouched manager starts. The study lines name the medicines in plan order, so
    // comparing them compares the plans too.
    for (int index : {0, 7, 14, 19}) {
        plain.start_level(index);
        listed.start_level(index);
        ASSERT_EQ(plain.study_screens.at(0).lines, listed.study_screens.at(0).lines);
        ASSERT_EQ(plain.trials.size(), listed.trials.size());
        for (std::size_t i = 0; i < plain.trials.size(); ++i) {
            EXPECT_EQ(plain.trials[i].prompt, listed.trials[i].prompt);
            EXPECT_EQ(plain.trials[i].options, listed.trials[i].options);
        }
    }
}

// The seeded draws of the built-in table, as they were before lists existed: the first
// levels' plans of seed 20250314.
TEST(LevelManagerOwnList, TheTableDrawsOfASeedAreUnchanged) {
    LevelManager manager(20250314);
    std::vector<std::string> lines;
    for (int index : {0, 7, 14}) {
        manager.start_level(index);
        for (const Medicine& medicine : manager.plan) {
            lines.emplace_back(medicine.name);
        }
        // The first option is recorded along with the prompt so that the shuffle is pinned as
        // well: 비타민 belongs to the morning, yet 낮 comes first.
        lines.push_back(manager.trials.at(0).prompt + " " + manager.trials.at(0).options.at(0));
    }
    // Each level adds its plan and then one question line, so 3 + 4 + 5 = 12 lines. Reordering the
    // table, or changing the number or order of random draws, changes this text even when the
    // draws remain fair.
    const std::vector<std::string> expected = {
        "비타민",
        "위장약",
        "비타민은 언제 드시나요? 낮",
        "위장약",
        "관절약",
        "소화제",
        "위장약은 식전인가요, 식후인가요? 식후",
        "소화제",
        "위장약",
        "비타민",
        "혈압약",
        "소화제은 언제 어떻게 드시나요? 아침 자기 전",
    };
    EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace byeorisom
