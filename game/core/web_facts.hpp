// The facts the host page shares with the game (file names and columns, screen size and
// pixel sizes, level and question counts, the guide, the typed frame's screen names, the
// text table, the medicine list's rules and reasons, the record store's names), written as the
// page's web/shared/facts.js from the game's own tables, so the page never keeps a copy of its own.
#pragma once

#include <string>

namespace byeorisom {

// The whole text of web/shared/facts.js: a module exporting FACTS.
std::string web_facts_js();

// The names the browser keeps the game's records under, as one JSON object: facts.js's
// recordStore, for the game's own store on a page without one.
std::string record_store_json();

}  // namespace byeorisom
