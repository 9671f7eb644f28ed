// The game page's script: its parts start here, once all their modules have arrived.
import { start } from "./host.js";

start();
