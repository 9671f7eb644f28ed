// The facts the host page shares with the game (file names and columns, screen size, level
// and question counts, the guide, the typed frame's screen names, the text table), written as
// the page's web/facts.js from the game's own tables, so the page never keeps a copy of its own.
#pragma once

#include <string>

namespace byeorisom {

// The whole text of web/facts.js: a module exporting FACTS.
std::string web_facts_js();

}  // namespace byeorisom
