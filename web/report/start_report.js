// The report page's script (the build makes report.bundle.js from it): the report first,
// then, when the page was opened for one player of a records server, that player's records.
import { start as startReport } from "./report.js";
import { start as startServerReport } from "./report_server.js";

startReport();
startServerReport();
