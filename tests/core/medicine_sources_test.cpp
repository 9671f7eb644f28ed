// Tests of reading a medicine list from outside: the caregiver's CSV file (its header, its
// byte-order mark, line ends, the line a fault is reported on) and the page's JSON text
// (its escapes, and every shape that is not a list).
#include "medicine_sources.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_folder.hpp"

namespace byeorisom {
namespace {

// Checks how outside text becomes a list of medicines. The CSV readers return a MedicineFile whose
// problem is empty on success; the JSON reader returns an optional that is empty when the text is
// refused. Faults in CSV text carry a line number, while a file that cannot be read as a list at
// all gets a message without one. names_of flattens each row to name/time/rule, so that a whole
// list is compared in one assertion and a failure prints readable text.
std::vector<std::string> names_of(const std::vector<PersonalMedicine>& list) {
    std::vector<std::string> names;
    for (const PersonalMedicine& medicine : list) {
        names.push_back(medicine.name + "/" + medicine.time + "/" + medicine.rule);
    }
    return names;
}

TEST(MedicineCsv, ReadsTheListsACaregiverWrites) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> expected;
    };
    // Shared by the cases that differ just in line ends, byte-order mark, blank lines or spaces:
    // none of these may change the list.
    const std::vector<std::string> three = {"혈압약/아침/식후", "당뇨약/저녁/식전",
                                            "수면제/밤/자기 전"};
    const std::string rows = "혈압약,아침,식후\n당뇨약,저녁,식전\n수면제,밤,자기 전\n";
    // Blank lines are skipped even before the header. Where a literal is broken after 자기, the
    // compiler joins the two pieces, so the field is still 자기 전. The \xBF escape ends before name
    // because n is not a hex digit.
    const Case cases[] = {
        {"LF lines", "name,time,rule\n" + rows, three},
        {"CR LF lines and a byte-order mark",
         "\xEF\xBB\xBFname,time,rule\r\n혈압약,아침,식후\r\n당뇨약,저녁,식전\r\n수면제,밤,자기 "
         "전\r\n",
         three},
        {"no line end at the end",
         "name,time,rule\n혈압약,아침,식후\n당뇨약,저녁,식전",
         {"혈압약/아침/식후", "당뇨약/저녁/식전"}},
        {"blank lines and spaces around fields",
         "\n name , time , rule \n\n 혈압약 , 아침 ,식후\n  \n당뇨약,저녁, 식전 \n수면제,밤,자기 "
         "전\n\n",
         three},
    };
    for (const Case& c : cases) {
        const MedicineFile file = medicines_from_csv(c.text);
        EXPECT_EQ(file.problem, "") << c.what;
        EXPECT_EQ(names_of(file.list), c.expected) << c.what;
    }
}

TEST(MedicineCsv, NamesTheLineOfTheFirstFault) {
    struct Case {
        const char* what;
        std::string text;
        std::string problem;
    };
    const std::string header = "name,time,rule\n";
    const Case cases[] = {
        {"empty file", "", "1번째 줄: 첫 줄은 name,time,rule 이어야 합니다."},
        {"no header", "혈압약,아침,식후\n당뇨약,저녁,식전\n",
         "1번째 줄: 첫 줄은 name,time,rule 이어야 합니다."},
        {"Korean header", "이름,때,규칙\n혈압약,아침,식후\n",
         "1번째 줄: 첫 줄은 name,time,rule 이어야 합니다."},
        {"header only", header, "2번째 줄: 약이 한 줄도 없습니다. 2개에서 8개까지 적어 주세요."},
        {"one row", header + "혈압약,아침,식후\n",
         "3번째 줄: 약은 2개 이상 있어야 합니다. 한 가지를 더 적어 주세요."},
        {"two fields", header + "혈압약,아침,식후\n당뇨약,저녁\n",
         "3번째 줄: 약 이름, 때, 규칙의 세 칸을 쉼표로 나누어 적어 주세요."},
        {"a comma in the name", header + "혈압약,아침,식후\n당뇨,약,저녁,식전\n",
         "3번째 줄: 약 이름, 때, 규칙의 세 칸을 쉼표로 나누어 적어 주세요."},
        {"a quoted name", header + "혈압약,아침,식후\n\"당뇨약\",저녁,식전\n",
         "3번째 줄: 약 이름에는 한글, 영문, 숫자, 띄어쓰기와 ( ) - · 만 쓸 수 있습니다."},
        {"markup, after a blank line",
         header + "혈압약,아침,식후\n\n<img src=x onerror=alert(1)>,밤,식전\n",
         "4번째 줄: 약 이름은 12자까지 쓸 수 있습니다."},
        {"unknown time", header + "혈압약,아침,식후\n당뇨약,새벽,식전\n",
         "3번째 줄: 때는 아침, 낮, 저녁, 밤 가운데 하나를 골라 주세요."},
        {"the same name twice", header + "혈압약,아침,식후\n혈압약,저녁,식전\n",
         "3번째 줄: 1번째 약과 이름이 같습니다. 이름을 다르게 적어 주세요."},
        {"nine rows",
         header + "가,밤,식전\n나,밤,식전\n다,밤,식전\n라,밤,식전\n마,밤,식전\n바,밤,식전\n사,밤,"
                  "식전\n아,밤,식전\n자,밤,식전\n",
         "10번째 줄: 약은 8개까지 정할 수 있습니다."},
        {"Latin-1 bytes", header + "caf\xe9,아침,식후\n당뇨약,저녁,식전\n",
         "2번째 줄: 약 이름에 읽을 수 없는 글자가 있습니다."},
    };
    for (const Case& c : cases) {
        const MedicineFile file = medicines_from_csv(c.text);
        EXPECT_EQ(file.problem, c.problem) << c.what;
        // The list comes back empty even when the rows before the fault were good, so a caller
        // cannot play half a file.
        EXPECT_TRUE(file.list.empty()) << c.what;
    }
}

TEST(MedicineCsv, ReadsFilesAndRefusesWhatIsNotAListFile) {
    const support::TempFolder folder;
    const auto path = (folder.path() / "medicines.csv").string();
    // Binary mode keeps the CR LF bytes as written. The unnamed stream is destroyed at the end of
    // this statement, which flushes and closes the file before it is read below.
    std::ofstream(path, std::ios::binary)
        << "name,time,rule\r\n혈압약,아침,식후\r\n당뇨약,저녁,식전\r\n";
    EXPECT_EQ(names_of(read_medicine_file(path).list),
              (std::vector<std::string>{"혈압약/아침/식후", "당뇨약/저녁/식전"}));
    EXPECT_EQ(read_medicine_file((folder.path() / "none.csv").string()).problem,
              "파일을 열 수 없습니다.");
    EXPECT_EQ(read_medicine_file(folder.path().string()).problem, "파일이 아니라 폴더입니다.");
    const auto big = (folder.path() / "big.csv").string();
    // The 15-byte header plus MEDICINE_FILE_MAX_BYTES line ends is 15 bytes over the limit. The
    // body is nothing but blank lines, so getting the size message rather than the one for a file
    // without rows shows that size is checked first.
    std::ofstream(big, std::ios::binary) << "name,time,rule\n"
                                         << std::string(MEDICINE_FILE_MAX_BYTES, '\n');
    EXPECT_EQ(read_medicine_file(big).problem, "파일이 너무 큽니다. 약 2개에서 8개만 적어 주세요.");
}

TEST(MedicineJson, ReadsThePagesList) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> expected;
    };
    // Both null and an empty array give a list that is present but empty, which differs from a
    // refusal. Keys may come in any order and unknown ones are ignored. The list rules are not
    // applied here: an emoji name and empty times come through unchanged.
    const Case cases[] = {
        {"null: no list", "null", {}},
        {"empty list", " [ ] ", {}},
        {"two medicines",
         R"([{"name":"혈압약","time":"아침","rule":"식후"},{"name":"수면제","time":"밤","rule":"자기 전"}])",
         {"혈압약/아침/식후", "수면제/밤/자기 전"}},
        {"escapes and other keys",
         "[ {\"rule\" : \"\\uc2dd\\ud6c4\", \"name\": \"a\\\"b\\\\c\\/\", \"time\":\"\\ub0ae\", "
         "\"note\": \"x\"} ]",
         {"a\"b\\c//낮/식후"}},
        {"a surrogate pair", R"([{"name":"\ud83d\udc8a","time":"","rule":""}])", {"💊//"}},
        {"a missing field is empty", R"([{"name":"약"}])", {"약//"}},
    };
    for (const Case& c : cases) {
        const auto list = medicines_from_json(c.text);
        // Must stop the case here, since dereferencing an empty optional on the next line would be
        // undefined behaviour.
        ASSERT_TRUE(list.has_value()) << c.what;
        EXPECT_EQ(names_of(*list), c.expected) << c.what;
    }
}

TEST(MedicineJson, RefusesEveryOtherShape) {
    // Nine well-formed rows, one above the limit of eight, so the number of rows is what gets this
    // text refused. The comma goes before each row except the first.
    const std::string nine_rows = [] {
        std::string text = "[";
        for (int i = 0; i < 9; ++i) {
            text += std::string(i ? "," : "") + R"({"name":"a","time":"밤","rule":"식전"})";
        }
        return text + "]";
    }();
    const std::string cases[] = {
        "",
        "{}",
        "\"혈압약\"",
        "[",
        "[{\"name\":\"a\"}",
        "[{\"name\":\"a\"},]",
        "[{\"name\":1}]",
        "[{\"name\":null}]",
        "[{\"name\":\"a\",}]",
        "[\"a\"]",
        "[{\"name\":\"a\nb\"}]",
        R"([{"name":"\x41"}])",
        R"([{"name":"\ud83d"}])",
        R"([{"name":"\udc8a"}])",
        R"([{"name":"\u12"}])",
        "[] []",
        "nul",
        nine_rows,
        "[" + std::string(20000, ' ') + "]",
    };
    for (const std::string& text : cases) {
        // Cutting the text to 60 bytes keeps the 20,000 spaces of the last case out of a failure
        // message.
        EXPECT_FALSE(medicines_from_json(text).has_value()) << text.substr(0, 60);
    }
}

}  // namespace
}  // namespace byeorisom
