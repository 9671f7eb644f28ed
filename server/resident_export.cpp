// The resident's file as plain HTML and CSS (no script, nothing fetched), every value the
// server holds put in as escaped text; the record files also as data links that save them.
#include "resident_export.hpp"

#include <sodium.h>

#include "access_log.hpp"
#include "constants.hpp"
#include "local_time.hpp"

namespace byeorisom::server {

namespace {

// Encodes with the standard alphabet and padding. sodium_base64_ENCODED_LEN counts the NUL that
// sodium_bin2base64 writes, so out is one byte too long until the resize: 3 bytes of input reserve
// 5 and leave 4 characters, and empty input reserves 1 and leaves an empty string.
std::string base64(std::string_view bytes) {
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);  // the terminating NUL
    return out;
}

// Puts the same bytes into the page twice: as base64 in the link, which saves them unchanged, and
// as escaped text to read. The text alone would not do for saving, because an HTML parser turns CR
// LF into LF.
void record_file(std::string& out, std::string_view title, std::string_view file_name,
                 const std::string& bytes) {
    // The file name stands inside a quoted attribute, so its quotes must be escaped too; base64
    // has no character that could end the attribute.
    out += "<h2>" + html_text(title) + "</h2>\n<p><a download=\"" + html_text(file_name) +
           "\" href=\"data:text/csv;charset=utf-8;base64," + base64(bytes) + "\">" +
           html_text(file_name) + " 파일로 저장</a></p>\n<pre>" + html_text(bytes) + "</pre>\n";
}

}  // namespace

// Works in one pass over the input, so the & of an entity just written is not escaped again: <b>
// becomes &lt;b&gt;. The bytes of a multi-byte UTF-8 character are all 0x80 or above and pass
// through unchanged.
std::string html_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Builds the page from data alone, top to bottom in one string. Text values must go through
// html_text on their way in; numbers and the fixed yes/no words need no escaping.
std::string resident_export_html(const ResidentData& data, std::int64_t now,
                                 const std::string& by) {
    const Player& player = data.player;
    // The charset is declared in the page because a file opened from disk has no HTTP header to
    // name it. The policy blocks scripts and loading, and 'unsafe-inline' for styles is what lets
    // the style element below work.
    std::string out =
        "<!DOCTYPE html>\n<html lang=\"ko\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
        "style-src 'unsafe-inline'\">\n<title>벼리솜 개인 자료 - " +
        html_text(player.name) +
        "</title>\n<style>body{font:18px/1.6 sans-serif;margin:2em;max-width:60em}"
        "table{border-collapse:collapse}td,th{border:1px solid #999;padding:.2em .6em;"
        "text-align:left}pre{background:#f4f4f4;padding:1em;overflow:auto;white-space:pre}"
        "</style>\n</head>\n<body>\n<h1>벼리솜 개인 자료</h1>\n<p>" +
        html_text(local_time_text(now)) + "에 관리자 " + html_text(by) +
        "이(가) 내보냈습니다. 벼리솜 기록 서버가 이 사용자에 대해 가진 자료 전부입니다.</p>\n"
        "<h2>사용자</h2>\n<table>\n<tr><th>번호</th><td>" +
        std::to_string(player.id) + "</td></tr>\n<tr><th>이름</th><td>" + html_text(player.name) +
        "</td></tr>\n<tr><th>메모</th><td>" + html_text(player.note) +
        "</td></tr>\n<tr><th>보관됨</th><td>" + (player.archived ? "예" : "아니요") +
        "</td></tr>\n<tr><th>천천히 보기</th><td>" + (player.slow_feedback ? "켬" : "끔") +
        "</td></tr>\n<tr><th>담당 보호자</th><td>";
    // The separator goes before each login except the first, giving "a, b" for two; with no
    // caregivers the cell stays empty.
    for (std::size_t i = 0; i < data.caregivers.size(); ++i) {
        out += (i ? ", " : "") + html_text(data.caregivers[i]);
    }
    out += "</td></tr>\n</table>\n<h2>약 목록</h2>\n";
    if (data.medicines.empty()) {
        out += "<p>따로 정한 약 목록이 없습니다 (게임의 기본 약을 씁니다).</p>\n";
    } else {
        out += "<table>\n<tr><th>약 이름</th><th>때</th><th>규칙</th></tr>\n";
        for (const PersonalMedicine& medicine : data.medicines) {
            out += "<tr><td>" + html_text(medicine.name) + "</td><td>" + html_text(medicine.time) +
                   "</td><td>" + html_text(medicine.rule) + "</td></tr>\n";
        }
        out += "</table>\n";
    }
    record_file(out, "게임 기록", SESSION_FILE_NAME, data.sessions_file);
    record_file(out, "답 기록", ANSWER_FILE_NAME, data.answers_file);
    out +=
        "<h2>이 사용자에 대한 접속기록</h2>\n<table>\n"
        "<tr><th>시각</th><th>계정</th><th>주소</th><th>한 일</th><th>까닭</th></tr>\n";
    // Rows keep the order of data.access; an empty list leaves the table with its heading row
    // alone.
    for (const AccessRecord& record : data.access) {
        out += "<tr><td>" + html_text(local_time_text(record.at)) + "</td><td>" +
               html_text(record.caregiver) + "</td><td>" + html_text(record.address) + "</td><td>" +
               html_text(action_label(record.action)) + "</td><td>" + html_text(record.reason) +
               "</td></tr>\n";
    }
    out += "</table>\n</body>\n</html>\n";
    return out;
}

}  // namespace byeorisom::server
