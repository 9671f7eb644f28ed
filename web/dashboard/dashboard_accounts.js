// The dashboard's accounts and data care: a caregiver's own password (and the new one a
// temporary password asks for), the warning a minute before an unused session ends, and
// for an admin the caregivers' accounts (reset, disable, release a lock, last sign-in), the
// access records (filter, download), and a resident's export and deletion. Every text from
// the server goes into the page as text.
import { askReason } from "../shared/download_reason.js";
import { downloadFrom } from "../shared/server_files.js";

const TEXT = {
  mustChange: "임시 비밀번호로 로그인했습니다. 쓰실 새 비밀번호를 정해 주세요.",
  passwordsDiffer: "새 비밀번호 두 칸이 서로 다릅니다.",
  passwordEmpty: "지금 비밀번호와 새 비밀번호를 모두 넣어 주세요.",
  passwordChanged: "비밀번호를 바꾸었습니다.",
  idleWarning:
    "30분 동안 쓰지 않아 1분 뒤에 로그아웃됩니다. 계속 쓰시려면 ‘계속 쓰기’를 눌러 주세요.",
  idleOut: "30분 동안 쓰지 않아 로그아웃되었습니다. 다시 로그인해 주세요.",
  admin: "관리자",
  caregiver: "담당자",
  neverSignedIn: "아직 없음",
  inUse: "사용 중",
  disabled: "사용 중지",
  lockedFrom: (addresses) => "잠김: " + addresses.join(", "),
  lastSignIn: "마지막 로그인",
  state: "상태",
  reset: "비밀번호 초기화",
  resetAsk: (login) => login + " 님의 비밀번호를 초기화할까요? 지금 열린 로그인은 모두 끝납니다.",
  temporary: (login) =>
    login +
    " 님의 임시 비밀번호입니다. 지금 한 번만 보입니다. 전해 주시면 다음 로그인 때 새 비밀번호를 정하게 됩니다.",
  disable: "사용 중지",
  disableAsk: (login) => login + " 님의 계정을 멈출까요? 열린 로그인이 바로 끝납니다.",
  enable: "다시 사용",
  release: "잠금 풀기",
  released: (login) => login + " 님의 로그인 잠금을 풀었습니다.",
  noRecords: "이 조건의 접속기록이 없습니다.",
  recordsFile: "접속기록",
  exported: "자료를 내보냈습니다.",
  exportWhat: (name) => name + " 님의 모든 자료",
  deleteMismatch: "이름이 맞지 않습니다. 이분의 이름을 그대로 적어 주세요.",
  deleteAsk: (name) => name + " 님과 그 기록을 모두 지울까요? 되돌릴 수 없습니다.",
  deleted: (name) => name + " 님의 자료를 모두 지웠습니다.",
  none: "없음",
};

// The page's helpers from dashboard.js.
let page = null;
const byId = (id) => document.getElementById(id);

// ---- A session left unused ----

let idleSeconds = 30 * 60;
let warnTimer = 0;
let endTimer = 0;

function stopIdleTimers() {
  clearTimeout(warnTimer);
  clearTimeout(endTimer);
  byId("idle-warning").hidden = true;
}

// Every answer from the server started the session's idle time again.
function noteActivity() {
  if (!page || !page.signedIn()) {
    return;
  }
  stopIdleTimers();
  warnTimer = setTimeout(
    () => {
      byId("idle-warning-text").textContent = TEXT.idleWarning;
      byId("idle-warning").hidden = false;
      byId("stay-signed-in").focus();
      endTimer = setTimeout(() => {
        byId("idle-warning").hidden = true;
        page.signedOut(TEXT.idleOut);
      }, 60 * 1000);
    },
    Math.max(0, idleSeconds - 60) * 1000,
  );
}

// ---- One's own password ----

function showPasswordForm(forced) {
  byId("password-box").hidden = false;
  byId("password-forced").hidden = !forced;
  byId("password-forced").textContent = forced ? TEXT.mustChange : "";
  if (forced) {
    byId("list-view").hidden = true;
    byId("player-view").hidden = true;
    byId("current-password").focus();
  }
}

function changePassword(event) {
  event.preventDefault();
  const current = byId("current-password").value;
  const fresh = byId("new-password").value;
  const again = byId("new-password-again").value;
  const message = byId("password-message");
  if (current === "" || fresh === "") {
    page.say(message, TEXT.passwordEmpty, true);
    return;
  }
  if (fresh !== again) {
    page.say(message, TEXT.passwordsDiffer, true);
    return;
  }
  page.api("POST", "me/password", { current, new: fresh }).then(
    (reply) => {
      if (reply.status === 204) {
        for (const id of ["current-password", "new-password", "new-password-again"]) {
          byId(id).value = "";
        }
        page.say(message, TEXT.passwordChanged);
        if (!byId("password-forced").hidden) {
          byId("password-forced").hidden = true;
          page.reload();
        }
      } else if (reply.status !== 401) {
        // 422 says why the new one cannot be used; 403 that the current one is wrong.
        page.say(message, page.reasonOf(reply, page.failed), true);
      }
    },
    () => page.say(message, page.unreachable, true),
  );
}

// ---- Caregivers' accounts (admin) ----

function button(text, onClick, primary) {
  const made = document.createElement("button");
  made.type = "button";
  made.className = "button " + (primary ? "primary" : "secondary");
  made.textContent = text;
  made.addEventListener("click", onClick);
  return made;
}

function accountItem(account) {
  const item = document.createElement("li");
  item.className = "account" + (account.disabled ? " disabled" : "");
  item.dataset.login = String(account.login);
  const name = document.createElement("p");
  name.className = "account-name";
  name.textContent =
    String(account.login) + " (" + (account.admin ? TEXT.admin : TEXT.caregiver) + ")";
  const facts = document.createElement("dl");
  facts.className = "facts";
  const locked = Array.isArray(account.locked_from) ? account.locked_from.map(String) : [];
  page.fact(
    facts,
    TEXT.lastSignIn,
    account.last_sign_in ? page.dateTimeText(account.last_sign_in) : TEXT.neverSignedIn,
  );
  page.fact(
    facts,
    TEXT.state,
    account.disabled ? TEXT.disabled : locked.length > 0 ? TEXT.lockedFrom(locked) : TEXT.inUse,
  );
  const buttons = document.createElement("div");
  buttons.className = "buttons start";
  buttons.append(
    button(TEXT.reset, () => resetPassword(account)),
    button(account.disabled ? TEXT.enable : TEXT.disable, () =>
      setDisabled(account, !account.disabled),
    ),
  );
  if (locked.length > 0) {
    buttons.append(button(TEXT.release, () => releaseLock(account)));
  }
  item.append(name, facts, buttons);
  return item;
}

function loadAccounts() {
  return page.api("GET", "caregivers").then(
    (reply) => {
      if (reply.status === 200 && Array.isArray(reply.json)) {
        byId("account-list").replaceChildren(...reply.json.map(accountItem));
      }
    },
    () => page.say(byId("accounts-message"), page.unreachable, true),
  );
}

function accountAction(method, path, body, done) {
  const message = byId("accounts-message");
  return page.api(method, path, body).then(
    (reply) => {
      if (reply.status >= 200 && reply.status < 300) {
        done(reply);
        loadAccounts();
      } else if (reply.status !== 401) {
        page.say(message, page.reasonOf(reply, page.failed), true);
      }
    },
    () => page.say(message, page.unreachable, true),
  );
}

function resetPassword(account) {
  if (!window.confirm(TEXT.resetAsk(account.login))) {
    return;
  }
  accountAction("POST", "caregivers/" + account.id + "/password-reset", undefined, (reply) => {
    byId("temporary-login").textContent = TEXT.temporary(String(account.login));
    byId("temporary-value").textContent = String(reply.json && reply.json.temporary_password);
    byId("temporary-box").hidden = false;
    page.say(byId("accounts-message"), "");
  });
}

function setDisabled(account, disabled) {
  if (disabled && !window.confirm(TEXT.disableAsk(account.login))) {
    return;
  }
  byId("temporary-box").hidden = true;
  accountAction("PATCH", "caregivers/" + account.id, { disabled }, () =>
    page.say(byId("accounts-message"), ""),
  );
}

function releaseLock(account) {
  accountAction("DELETE", "caregivers/" + account.id + "/sign-in-lock", undefined, () =>
    page.say(byId("accounts-message"), TEXT.released(String(account.login))),
  );
}

// ---- Access records (admin) ----

function recordsQuery() {
  const query = new URLSearchParams();
  for (const [id, name] of [
    ["access-caregiver", "caregiver"],
    ["access-player", "player"],
    ["access-from", "from"],
    ["access-to", "to"],
  ]) {
    const value = byId(id).value.trim();
    if (value !== "") {
      query.set(name, value);
    }
  }
  return query;
}

function cell(text) {
  const made = document.createElement("td");
  made.textContent = text;
  return made;
}

function showAccessRecords(event) {
  if (event) {
    event.preventDefault();
  }
  const message = byId("access-message");
  page.api("GET", "access-records?" + recordsQuery().toString()).then(
    (reply) => {
      if (reply.status !== 200 || !Array.isArray(reply.json)) {
        if (reply.status !== 401) {
          page.say(message, page.reasonOf(reply, page.failed), true);
        }
        return;
      }
      page.say(message, reply.json.length === 0 ? TEXT.noRecords : "");
      byId("access-rows").replaceChildren(
        ...reply.json.map((record) => {
          const row = document.createElement("tr");
          row.append(
            cell(page.dateTimeText(record.at)),
            cell(String(record.caregiver || "")),
            cell(String(record.address || "")),
            cell(
              record.player === null || record.player === undefined
                ? TEXT.none
                : String(record.player),
            ),
            cell(String(record.label || record.action)),
            cell(String(record.reason || "")),
          );
          return row;
        }),
      );
      byId("access-table").hidden = reply.json.length === 0;
    },
    () => page.say(message, page.unreachable, true),
  );
}

function downloadAccessRecords() {
  askReason(TEXT.recordsFile).then((reason) => {
    if (reason === null) {
      return;
    }
    const query = recordsQuery();
    query.set("reason", reason);
    downloadFrom(
      "api/v1/access-records.csv?" + query.toString(),
      "byeorisom-access-records.csv",
      "text/csv;charset=utf-8",
    ).then(page.activity, (error) =>
      page.say(
        byId("access-message"),
        error.status === 401 ? page.signedOutText : page.failed,
        true,
      ),
    );
  });
}

// ---- One resident's data (admin) ----

function exportPlayer() {
  const player = page.shownPlayer();
  if (!player) {
    return;
  }
  askReason(TEXT.exportWhat(String(player.name))).then((reason) => {
    if (reason === null) {
      return;
    }
    const message = byId("care-message");
    downloadFrom(
      "api/v1/players/" + player.id + "/export.html?reason=" + encodeURIComponent(reason),
      "byeorisom-resident-" + player.id + ".html",
      "text/html;charset=utf-8",
    ).then(
      () => {
        page.activity();
        page.say(message, TEXT.exported);
      },
      () => page.say(message, page.failed, true),
    );
  });
}

function deletePlayer(event) {
  event.preventDefault();
  const player = page.shownPlayer();
  const message = byId("care-message");
  const typed = byId("delete-name").value.trim();
  if (!player) {
    return;
  }
  if (typed !== String(player.name)) {
    page.say(message, TEXT.deleteMismatch, true);
    return;
  }
  if (!window.confirm(TEXT.deleteAsk(String(player.name)))) {
    return;
  }
  page.api("DELETE", "players/" + player.id, { confirm_name: typed }).then(
    (reply) => {
      if (reply.status === 204) {
        byId("delete-name").value = "";
        page.playerDeleted(TEXT.deleted(String(player.name)));
      } else if (reply.status !== 401) {
        page.say(message, page.reasonOf(reply, page.failed), true);
      }
    },
    () => page.say(message, page.unreachable, true),
  );
}

// ---- What dashboard.js calls ----

function setUp(helpers) {
  page = helpers;
  byId("password-form").addEventListener("submit", changePassword);
  byId("stay-signed-in").addEventListener("click", () => {
    stopIdleTimers();
    page.api("GET", "me");
  });
  byId("access-form").addEventListener("submit", showAccessRecords);
  byId("access-download").addEventListener("click", downloadAccessRecords);
  byId("export-player").addEventListener("click", exportPlayer);
  byId("delete-form").addEventListener("submit", deletePlayer);
}

// After a sign-in (or a page opened while signed in): `idle` seconds from the server.
function signedIn(account, admin, idle) {
  if (Number.isInteger(idle) && idle > 60) {
    idleSeconds = idle;
  }
  byId("temporary-box").hidden = true;
  showPasswordForm(account.must_change_password === true);
  if (admin && account.must_change_password !== true) {
    loadAccounts();
  }
  noteActivity();
}

function signedOut() {
  stopIdleTimers();
}

function playerShown() {
  page.say(byId("care-message"), "");
  byId("delete-name").value = "";
}

export { setUp, signedIn, signedOut, noteActivity, playerShown, showAccessRecords };
