// The game page's first script: asks for the game's two files before the page's other
// modules have even arrived.
import { gameFiles } from "./game_files.js";

gameFiles();
