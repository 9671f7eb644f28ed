// The dashboard page's script.
import { start } from "./dashboard.js";

start();
