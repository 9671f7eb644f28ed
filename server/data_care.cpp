// A resident's export and deletion, and the access records as JSON and CSV. The export is
// one self-contained HTML file (resident_export.cpp); the deletion keeps only the record
// that it happened, under the resident's number.
#include "data_care.hpp"

#include "access_log.hpp"
#include "constants.hpp"
#include "resident_export.hpp"

namespace byeorisom::server {

namespace {

AccessFilter filter_of(const httplib::Request& req) {
    AccessFilter filter;
    if (const std::string login = req.get_param_value("caregiver"); !login.empty()) {
        if (has_control_character(login)) {
            refuse(400, "아이디에 줄바꿈이나 제어 문자를 쓸 수 없습니다.");
        }
        filter.caregiver = login;
    }
    if (const std::string player = req.get_param_value("player"); !player.empty()) {
        if (player.size() > 18 || !std::all_of(player.begin(), player.end(), ::isdigit)) {
            refuse(400, "'player' 값은 사용자 번호여야 합니다.");
        }
        filter.player = std::stoll(player);
    }
    for (const auto& [name, field, days] :
         {std::tuple{"from", &filter.from, 0}, std::tuple{"to", &filter.until, 1}}) {
        const std::string date = req.get_param_value(name);
        if (date.empty()) {
            continue;
        }
        // `to` names the last day shown: records up to the next day's start.
        const auto start = local_day_start(date, days);
        if (!start) {
            refuse(400, std::string("'") + name + "' 값은 YYYY-MM-DD 날짜여야 합니다.");
        }
        *field = *start;
    }
    return filter;
}

json record_json(const AccessRecord& record) {
    return {{"at", local_time_text(record.at)},
            {"caregiver", record.caregiver},
            {"address", record.address},
            {"player", record.player ? json(*record.player) : json()},
            {"action", record.action},
            {"label", action_label(record.action)},
            {"reason", record.reason}};
}

std::vector<PersonalMedicine> medicines_from(const std::string& text) {
    std::vector<PersonalMedicine> list;
    const json items = json::parse(text, nullptr, false);
    if (!items.is_array()) {
        return list;
    }
    for (const json& item : items) {
        if (item.is_object()) {
            list.push_back(
                {item.value("name", ""), item.value("time", ""), item.value("rule", "")});
        }
    }
    return list;
}

}  // namespace

std::string download_reason(const httplib::Request& req) {
    const std::string reason = trimmed(req.get_param_value("reason"));
    if (reason.empty()) {
        refuse(400, "내려받는 까닭을 골라 주거나 적어 주세요.");
    }
    if (has_control_character(reason) || utf8_characters(reason) > MAX_REASON_CHARACTERS) {
        refuse(400, "내려받는 까닭은 줄바꿈 없이 200자까지 적어 주세요.");
    }
    return reason;
}

void export_player(Call& call) {
    const std::int64_t id = path_id(call.req);
    Storage& storage = call.storage();
    const auto player = storage.player(id);
    if (!player) {
        refuse(404, text::NOT_FOUND);
    }
    const std::string reason = download_reason(call.req);
    // Recorded first, so the export holds its own record.
    record_access(call, action::EXPORT, id, reason);
    ResidentData data;
    data.player = *player;
    for (const PlayerSummary& summary : storage.player_summaries(call.caller.caregiver, "")) {
        if (summary.player.id == id) {
            data.caregivers = summary.caregivers;
        }
    }
    data.medicines = medicines_from(storage.medicines_json(id));
    data.sessions_file = storage.record_file(id, RecordFile::sessions);
    data.answers_file = storage.record_file(id, RecordFile::answers);
    AccessFilter about;
    about.player = id;
    about.limit = 100'000;
    data.access = storage.access_records(about);
    call.res.set_header("Cache-Control", "no-store");
    call.res.set_header("Content-Disposition", "attachment; filename=\"byeorisom-resident-" +
                                                   std::to_string(id) + ".html\"");
    call.res.set_content(resident_export_html(data, call.now, call.caller.caregiver.login),
                         "text/html; charset=utf-8");
}

void delete_player(Call& call) {
    const std::int64_t id = path_id(call.req);
    Storage& storage = call.storage();
    const auto player = storage.player(id);
    if (!player) {
        refuse(404, text::NOT_FOUND);
    }
    const json body = parse_body(call.req);
    const json& typed = member(body, "confirm_name");
    if (!typed.is_string() || trimmed(typed.get<std::string>()) != player->name) {
        refuse(422, "확인을 위해 사용자의 이름을 그대로 적어 주세요.");
    }
    if (!storage.delete_player(id)) {
        refuse(404, text::NOT_FOUND);
    }
    record_access(call, action::DELETE_PLAYER, id);
    call.res.status = 204;
}

void list_access_records(Call& call) {
    const AccessFilter filter = filter_of(call.req);
    record_access(call, action::VIEW_ACCESS_RECORDS);
    json list = json::array();
    for (const AccessRecord& record : call.storage().access_records(filter)) {
        list.push_back(record_json(record));
    }
    send_json(call.res, 200, list);
}

void access_records_file(Call& call) {
    AccessFilter filter = filter_of(call.req);
    filter.limit = 1'000'000;
    record_access(call, action::DOWNLOAD_ACCESS_RECORDS, filter.player, download_reason(call.req));
    call.res.set_header("Cache-Control", "no-store");
    call.res.set_header("Content-Disposition",
                        "attachment; filename=\"byeorisom-access-records.csv\"");
    call.res.set_content(access_records_csv(call.storage().access_records(filter)),
                         "text/csv; charset=utf-8");
}

}  // namespace byeorisom::server
