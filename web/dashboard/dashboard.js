// The caregivers' dashboard: signs in against the records server, lists the players this
// caregiver may see (the last game, games this week, the report's trend sentence from its
// model), opens one player with the full report and the two record files, and gives the
// centre's admin the players, caregivers, pairing codes, tablets and medicine lists; the
// accounts, access records and a resident's data are dashboard_accounts.js's. Every text
// from the server goes into the page as text. Nothing runs before start(), which
// start_dashboard.js calls.
import * as accounts from "./dashboard_accounts.js";
import { askReason } from "../shared/download_reason.js";
import { FACTS } from "../shared/facts.js";
import { ensureKoreanFont } from "../shared/korean_font.js";
import { latestSessionOf, longDate, summaryOf } from "../report/report_model.js";
import { download as downloadFromServer } from "../shared/server_files.js";

function start() {
  const TIMES = ["아침", "낮", "저녁", "밤"];
  const RULES = ["식전", "식후", "자기 전"];
  const MAX_MEDICINES = 8;

  const MESSAGES = {
    signInEmpty: "아이디와 비밀번호를 모두 넣어 주세요.",
    signInWrong: "아이디 또는 비밀번호가 맞지 않습니다.",
    signInLocked: "로그인을 여러 번 틀려 잠시 막혔습니다. 15분 뒤에 다시 해 주세요.",
    signedOut: "로그인이 끝났습니다. 다시 로그인해 주세요.",
    unreachable: "기관 서버에 연결할 수 없습니다. 잠시 뒤에 다시 해 주세요.",
    failed: "서버가 요청을 받지 못했습니다. 잠시 뒤에 다시 해 주세요.",
    account: (login, admin) => login + " 님" + (admin ? " (관리자)" : ""),
    lastGame: "마지막 게임",
    latest: (date, outcome) => date + " · " + outcome,
    weekGames: "이번 주 게임",
    noGame: "아직 없음",
    times: (count) => count + "회",
    noRecords: "아직 게임 기록이 없습니다.",
    trendLoading: "흐름을 읽는 중입니다…",
    trendUnreadable: "기록을 읽지 못했습니다.",
    archived: "보관됨",
    archive: "보관하기",
    unarchive: "보관 풀기",
    renamed: "이름을 바꾸었습니다.",
    slowOn: "천천히 보기 켜기",
    slowOff: "천천히 보기 끄기",
    slowOnDone: "천천히 보기를 켰습니다.",
    slowOffDone: "천천히 보기를 껐습니다.",
    archivedDone: "보관했습니다. 기기의 이름 목록에서 빠집니다.",
    unarchivedDone: "보관을 풀었습니다. 기기의 이름 목록에 다시 나옵니다.",
    nameEmpty: "이름을 넣어 주세요.",
    added: (name) => name + " 님을 등록했습니다.",
    caregiversSaved: "담당자를 저장했습니다.",
    noCaregivers: "등록된 담당자가 없습니다.",
    adminMark: " (관리자)",
    medicinesSaved: "약 목록을 저장했습니다.",
    medicinesDefault: "게임에 들어 있는 약 목록을 씁니다.",
    medicinesFull: "약은 8가지까지 넣을 수 있습니다.",
    medicineName: (n) => n + "번째 약의 이름",
    medicineTime: (n) => n + "번째 약의 먹는 때",
    medicineRule: (n) => n + "번째 약의 규칙",
    medicineRemove: "빼기",
    medicineRemoveLabel: (n) => n + "번째 약 빼기",
    codeExpiry: (text) => text + "까지 쓸 수 있습니다.",
    tabletLine: (id) => "기기 " + id,
    centreDevice: "기관의 공용 기기 (게임마다 누구세요?)",
    homeDevice: (name) => name + " 님만의 기기",
    deviceName: "기기 이름",
    renameDevice: "이름 바꾸기",
    deviceRenamed: "기기 이름을 바꾸었습니다.",
    nameWithNote: (name, note) => (note ? name + " · " + note : name),
    pairedAt: "연결한 때",
    lastSeen: "마지막 사용",
    revoked: "연결 끊김",
    revoke: "연결 끊기",
    revokeAsk: "이 기기의 연결을 끊을까요? 다시 쓰려면 새 연결 번호가 필요합니다.",
    downloaded: (name) => name + " 파일을 내려받았습니다.",
    noSuchPlayer: "이 어르신을 찾을 수 없습니다.",
  };

  const byId = (id) => document.getElementById(id);
  const show = (element, visible) => {
    element.hidden = !visible;
  };

  // A message under a control; `problem` shows it as something that went wrong.
  function say(element, text, problem) {
    element.textContent = text || "";
    element.hidden = !text;
    element.classList.toggle("error", problem === true);
  }

  // ---- Talking to the server ----

  // Resolves to { status, json, response }; rejects only when the server cannot be reached.
  function api(method, path, body) {
    const options = {
      method,
      credentials: "same-origin",
      cache: "no-store",
      headers: { Accept: "application/json" },
    };
    if (body !== undefined) {
      options.headers["Content-Type"] = "application/json";
      options.body = JSON.stringify(body);
    }
    return fetch("api/v1/" + path, options).then((response) =>
      response
        .json()
        .catch(() => null)
        .then((json) => {
          if (response.status === 401 && path !== "login" && path !== "me") {
            signedOut(MESSAGES.signedOut);
          } else if (response.status !== 401) {
            const idle = Number(response.headers.get("X-Session-Idle-Seconds"));
            if (idle > 0) {
              idleSeconds = idle;
            }
            accounts.noteActivity();
          }
          return { status: response.status, json, response };
        }),
    );
  }

  // The server's Korean reason, or ours.
  const reasonOf = (reply, fallback) =>
    reply && reply.json && typeof reply.json.error === "string" && reply.json.error !== ""
      ? reply.json.error
      : fallback;

  // "2026-12-16T10:00:00" as local time, or null.
  function parseTime(text) {
    const match = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})$/.exec(String(text || ""));
    if (!match) {
      return null;
    }
    const [, y, mo, d, h, mi, s] = match.map(Number);
    return new Date(y, mo - 1, d, h, mi, s);
  }

  function dateText(text) {
    const date = parseTime(text);
    return date ? longDate(date) : MESSAGES.noGame;
  }

  function dateTimeText(text) {
    const date = parseTime(text);
    if (!date) {
      return MESSAGES.noGame;
    }
    const pad = (n) => (n < 10 ? "0" : "") + n;
    return longDate(date) + " " + pad(date.getHours()) + ":" + pad(date.getMinutes());
  }

  // ---- Who is signed in ----

  let me = null;
  let players = [];
  let idleSeconds = 0;

  function signedOut(message) {
    accounts.signedOut();
    me = null;
    players = [];
    show(byId("account"), false);
    show(byId("list-view"), false);
    show(byId("player-view"), false);
    show(byId("sign-in"), true);
    show(byId("password-box"), false);
    say(byId("sign-in-error"), message);
    say(byId("notice"), "");
  }

  function signedIn(account) {
    me = { login: String(account.login), admin: account.admin === true };
    byId("account-name").textContent = MESSAGES.account(me.login, me.admin);
    show(byId("account"), true);
    show(byId("sign-in"), false);
    byId("password").value = "";
    say(byId("sign-in-error"), "");
    for (const element of document.querySelectorAll(".admin-only")) {
      show(element, me.admin);
    }
    accounts.signedIn(account, me.admin, idleSeconds);
    // A temporary password opens only the form for a new one.
    if (account.must_change_password === true) {
      return;
    }
    loadPlayers().then(route);
    if (me.admin) {
      loadTablets();
    }
  }

  let signingIn = false;
  byId("sign-in-form").addEventListener("submit", (event) => {
    event.preventDefault();
    if (signingIn) {
      return;
    }
    const login = byId("login").value.trim();
    const password = byId("password").value;
    if (login === "" || password === "") {
      say(byId("sign-in-error"), MESSAGES.signInEmpty);
      return;
    }
    signingIn = true;
    byId("sign-in-button").disabled = true;
    api("POST", "login", { login, password })
      .then(
        (reply) => {
          if (reply.status === 200 && reply.json) {
            signedIn(reply.json);
          } else if (reply.status === 429) {
            say(byId("sign-in-error"), reasonOf(reply, MESSAGES.signInLocked));
          } else if (reply.status === 401) {
            say(byId("sign-in-error"), reasonOf(reply, MESSAGES.signInWrong));
          } else {
            say(byId("sign-in-error"), reasonOf(reply, MESSAGES.failed));
          }
        },
        () => say(byId("sign-in-error"), MESSAGES.unreachable),
      )
      .finally(() => {
        signingIn = false;
        byId("sign-in-button").disabled = false;
      });
  });

  byId("sign-out").addEventListener("click", () => {
    api("POST", "logout").finally(() => {
      history.replaceState(null, "", location.pathname);
      signedOut("");
    });
  });

  // ---- The list of players ----

  // The trend sentence of each player, read from their session file once per visit.
  const trends = new Map();

  function trendOf(id) {
    if (!trends.has(id)) {
      trends.set(
        id,
        fetch("api/v1/players/" + id + "/sessions.csv", {
          credentials: "same-origin",
          cache: "no-store",
        })
          .then((response) => {
            if (!response.ok) {
              throw new Error("status " + response.status);
            }
            return response.text();
          })
          .then((text) => {
            const summary = summaryOf(text);
            return summary && summary.sessions > 0 ? summary.trend : MESSAGES.noRecords;
          })
          .catch((error) => {
            trends.delete(id);
            throw error;
          }),
      );
    }
    return trends.get(id);
  }

  function fact(list, name, value) {
    const term = document.createElement("dt");
    term.textContent = name;
    const detail = document.createElement("dd");
    detail.textContent = value;
    const row = document.createElement("div");
    row.append(term, detail);
    list.append(row);
  }

  // The player's latest game and how far it went, read from both files once they arrive.
  function fillLatest(detail, id) {
    const file = (kind) =>
      fetch("api/v1/players/" + id + "/" + kind, {
        credentials: "same-origin",
        cache: "no-store",
      }).then((response) => (response.ok ? response.text() : ""));
    Promise.all([file("sessions.csv"), file("answers.csv")]).then(
      ([sessions, answers]) => {
        const latest = latestSessionOf(sessions, answers);
        if (latest && shownId === id) {
          detail.textContent = MESSAGES.latest(longDate(latest.start), latest.text);
        }
      },
      () => {},
    );
  }

  function fillTrend(element, id) {
    element.textContent = MESSAGES.trendLoading;
    trendOf(id).then(
      (text) => {
        element.textContent = text;
      },
      () => {
        element.textContent = MESSAGES.trendUnreadable;
      },
    );
  }

  function playerCard(player) {
    const item = document.createElement("li");
    item.className = "player-card" + (player.archived ? " archived" : "");
    const link = document.createElement("a");
    link.className = "player-link";
    link.href = "#player-" + player.id;
    const name = document.createElement("span");
    name.className = "player-name";
    name.textContent = String(player.name);
    link.append(name);
    if (player.note) {
      const note = document.createElement("span");
      note.className = "player-note";
      note.textContent = String(player.note);
      link.append(note);
    }
    if (player.archived) {
      const tag = document.createElement("span");
      tag.className = "tag";
      tag.textContent = MESSAGES.archived;
      link.append(tag);
    }
    const facts = document.createElement("dl");
    facts.className = "facts";
    fact(facts, MESSAGES.lastGame, dateText(player.last_session));
    fact(facts, MESSAGES.weekGames, MESSAGES.times(Number(player.games_this_week) || 0));
    const trend = document.createElement("p");
    trend.className = "trend";
    fillTrend(trend, player.id);
    item.append(link, facts, trend);
    return item;
  }

  function loadPlayers() {
    return api("GET", "players").then(
      (reply) => {
        if (reply.status !== 200 || !Array.isArray(reply.json)) {
          if (reply.status !== 401) {
            say(byId("notice"), reasonOf(reply, MESSAGES.failed));
          }
          return;
        }
        players = reply.json.filter((player) => player && Number.isInteger(player.id));
        // Those still playing first, the archived after them.
        const ordered = [
          ...players.filter((player) => !player.archived),
          ...players.filter((player) => player.archived),
        ];
        byId("player-list").replaceChildren(...ordered.map(playerCard));
        show(byId("players-empty"), players.length === 0);
      },
      () => say(byId("notice"), MESSAGES.unreachable),
    );
  }

  byId("add-player-form").addEventListener("submit", (event) => {
    event.preventDefault();
    const input = byId("new-player-name");
    const noteInput = byId("new-player-note");
    const message = byId("add-player-message");
    const name = input.value.trim();
    if (name === "") {
      say(message, MESSAGES.nameEmpty);
      return;
    }
    api("POST", "players", { name, note: noteInput.value }).then(
      (reply) => {
        if (reply.status === 201 || reply.status === 200) {
          input.value = "";
          noteInput.value = "";
          say(message, "");
          say(byId("notice"), MESSAGES.added(name));
          loadPlayers();
        } else if (reply.status !== 401) {
          say(message, reasonOf(reply, MESSAGES.failed));
        }
      },
      () => say(message, MESSAGES.unreachable),
    );
  });

  // ---- Tablets (admin) ----

  function tabletItem(device) {
    const item = document.createElement("li");
    item.className = "tablet" + (device.revoked ? " revoked" : "");
    const title = document.createElement("p");
    title.className = "tablet-name";
    title.textContent = device.label ? String(device.label) : MESSAGES.tabletLine(device.id);
    const kind = document.createElement("p");
    kind.className = "tablet-kind";
    const owner = device.player && typeof device.player === "object" ? device.player : null;
    kind.textContent = owner
      ? MESSAGES.homeDevice(MESSAGES.nameWithNote(String(owner.name), String(owner.note || "")))
      : MESSAGES.centreDevice;
    const facts = document.createElement("dl");
    facts.className = "facts";
    fact(facts, MESSAGES.pairedAt, dateTimeText(device.paired_at));
    fact(facts, MESSAGES.lastSeen, dateTimeText(device.last_seen));
    item.append(title, kind, facts);
    if (device.revoked) {
      const tag = document.createElement("p");
      tag.className = "tag";
      tag.textContent = MESSAGES.revoked;
      item.append(tag);
      return item;
    }
    // Renaming: a label the admin can tell the lost tablet by before revoking it.
    const form = document.createElement("form");
    form.className = "rename-device";
    form.noValidate = true;
    const field = document.createElement("p");
    field.className = "field";
    const label = document.createElement("label");
    const input = document.createElement("input");
    input.type = "text";
    input.maxLength = 40;
    input.autocomplete = "off";
    input.id = "device-label-" + device.id;
    input.value = String(device.label || "");
    label.htmlFor = input.id;
    label.textContent = MESSAGES.deviceName;
    field.append(label, input);
    const rename = document.createElement("button");
    rename.type = "submit";
    rename.className = "button secondary rename";
    rename.textContent = MESSAGES.renameDevice;
    rename.dataset.device = String(device.id);
    form.append(field, rename);
    form.addEventListener("submit", (event) => {
      event.preventDefault();
      rename.disabled = true;
      api("PATCH", "devices/" + device.id, { label: input.value })
        .then(
          (reply) => {
            if (reply.status === 200) {
              say(byId("tablets-message"), MESSAGES.deviceRenamed);
              loadTablets();
            } else if (reply.status !== 401) {
              say(byId("tablets-message"), reasonOf(reply, MESSAGES.failed));
            }
          },
          () => say(byId("tablets-message"), MESSAGES.unreachable),
        )
        .finally(() => {
          rename.disabled = false;
        });
    });
    const button = document.createElement("button");
    button.type = "button";
    button.className = "button secondary revoke";
    button.textContent = MESSAGES.revoke;
    button.dataset.device = String(device.id);
    button.addEventListener("click", () => revoke(device.id, button));
    item.append(form, button);
    return item;
  }

  function loadTablets() {
    return api("GET", "devices").then(
      (reply) => {
        if (reply.status !== 200 || !Array.isArray(reply.json)) {
          return;
        }
        const list = reply.json;
        byId("tablet-list").replaceChildren(...list.map(tabletItem));
        show(byId("tablets-empty"), list.length === 0);
      },
      () => {},
    );
  }

  function revoke(id, button) {
    if (!window.confirm(MESSAGES.revokeAsk)) {
      return;
    }
    button.disabled = true;
    api("DELETE", "devices/" + id).then(
      (reply) => {
        if (reply.status === 204 || reply.status === 200) {
          loadTablets();
        } else {
          button.disabled = false;
          say(byId("tablets-message"), reasonOf(reply, MESSAGES.failed));
        }
      },
      () => {
        button.disabled = false;
        say(byId("tablets-message"), MESSAGES.unreachable);
      },
    );
  }

  // A pairing code: for the centre's tablets, or with `player` for that resident's own device.
  function makeCode(button, body, parts) {
    button.disabled = true;
    api("POST", "pair-codes", body)
      .then(
        (reply) => {
          const code = reply.json && reply.json.code;
          if ((reply.status === 201 || reply.status === 200) && typeof code === "string") {
            parts.value.textContent = code;
            parts.expiry.textContent = MESSAGES.codeExpiry(dateTimeText(reply.json.expires_at));
            show(parts.box, true);
            say(parts.message, "");
            loadTablets();
          } else if (reply.status !== 401) {
            say(parts.message, reasonOf(reply, MESSAGES.failed));
          }
        },
        () => say(parts.message, MESSAGES.unreachable),
      )
      .finally(() => {
        button.disabled = false;
      });
  }

  byId("make-code").addEventListener("click", () =>
    makeCode(
      byId("make-code"),
      { label: byId("code-label").value },
      {
        value: byId("code-value"),
        expiry: byId("code-expiry"),
        box: byId("code-box"),
        message: byId("tablets-message"),
      },
    ),
  );

  byId("make-home-code").addEventListener("click", () =>
    makeCode(
      byId("make-home-code"),
      { player: shownId, label: byId("home-code-label").value },
      {
        value: byId("home-code-value"),
        expiry: byId("home-code-expiry"),
        box: byId("home-code-box"),
        message: byId("home-code-message"),
      },
    ),
  );

  // ---- One player ----

  let shownId = null;

  function playerById(id) {
    return players.find((player) => player.id === id) || null;
  }

  function openPlayer(id) {
    const player = playerById(id);
    show(byId("list-view"), false);
    show(byId("player-view"), true);
    for (const id of [
      "download-message",
      "manage-message",
      "caregivers-message",
      "medicines-message",
    ]) {
      say(byId(id), "");
    }
    if (!player) {
      byId("player-title").textContent = MESSAGES.noSuchPlayer;
      show(byId("player-note"), false);
      for (const id of ["player-box", "manage-box", "care-box", "medicines-box"]) {
        show(byId(id), id === "player-box");
      }
      byId("player-facts").replaceChildren();
      byId("player-trend").textContent = "";
      return;
    }
    show(byId("player-box"), true);
    show(byId("manage-box"), me.admin);
    show(byId("care-box"), me.admin);
    accounts.playerShown(player);
    show(byId("medicines-box"), true);
    byId("player-title").textContent = String(player.name);
    byId("player-note").textContent = String(player.note || "");
    show(byId("player-note"), Boolean(player.note));
    byId("note-input").value = String(player.note || "");
    show(byId("home-code-box"), false);
    byId("home-code-label").value = "";
    say(byId("home-code-message"), "");
    show(byId("player-archived"), player.archived === true);
    const facts = byId("player-facts");
    facts.replaceChildren();
    fact(facts, MESSAGES.lastGame, dateText(player.last_session));
    fact(facts, MESSAGES.weekGames, MESSAGES.times(Number(player.games_this_week) || 0));
    fillLatest(facts.querySelector("dd"), player.id);
    fillTrend(byId("player-trend"), player.id);
    byId("rename-input").value = String(player.name);
    byId("archive-button").textContent = player.archived ? MESSAGES.unarchive : MESSAGES.archive;
    const slow = byId("slow-feedback-button");
    slow.textContent = player.slow_feedback === true ? MESSAGES.slowOff : MESSAGES.slowOn;
    slow.setAttribute("aria-pressed", String(player.slow_feedback === true));
    if (me.admin) {
      loadCaregivers(player);
    }
    loadMedicines(player.id);
    shownId = id;
    byId("report-link").setAttribute("href", "report.html?player=" + id);
    window.scrollTo(0, 0);
  }

  function download(kind, fileName) {
    const message = byId("download-message");
    const id = shownId;
    askReason(fileName).then((reason) => {
      if (reason !== null) {
        fetchFile(id, kind, fileName, reason, message);
      }
    });
  }

  function fetchFile(id, kind, fileName, reason, message) {
    downloadFromServer(id, kind, fileName, reason).then(
      () => {
        accounts.noteActivity();
        say(message, MESSAGES.downloaded(fileName));
      },
      (error) => {
        if (error.status === 401) {
          signedOut(MESSAGES.signedOut);
        } else {
          say(message, MESSAGES.failed, true);
        }
      },
    );
  }

  byId("download-sessions").addEventListener("click", () =>
    download("sessions.csv", FACTS.sessionFileName),
  );
  byId("download-answers").addEventListener("click", () =>
    download("answers.csv", FACTS.answerFileName),
  );

  function changePlayer(change, done) {
    const id = shownId;
    const message = byId("manage-message");
    api("PATCH", "players/" + id, change).then(
      (reply) => {
        if (reply.status === 200) {
          say(message, done);
          loadPlayers().then(() => {
            if (shownId === id && !byId("player-view").hidden) {
              openPlayer(id);
              say(message, done);
            }
          });
        } else if (reply.status !== 401) {
          say(message, reasonOf(reply, MESSAGES.failed));
        }
      },
      () => say(message, MESSAGES.unreachable),
    );
  }

  byId("rename-form").addEventListener("submit", (event) => {
    event.preventDefault();
    const name = byId("rename-input").value.trim();
    if (name === "") {
      say(byId("manage-message"), MESSAGES.nameEmpty);
      return;
    }
    changePlayer({ name, note: byId("note-input").value }, MESSAGES.renamed);
  });

  byId("archive-button").addEventListener("click", () => {
    const player = playerById(shownId);
    if (player) {
      const archived = !player.archived;
      changePlayer({ archived }, archived ? MESSAGES.archivedDone : MESSAGES.unarchivedDone);
    }
  });

  byId("slow-feedback-button").addEventListener("click", () => {
    const player = playerById(shownId);
    if (player) {
      const slow_feedback = player.slow_feedback !== true;
      changePlayer({ slow_feedback }, slow_feedback ? MESSAGES.slowOnDone : MESSAGES.slowOffDone);
    }
  });

  // ---- Caregivers of a player (admin) ----

  function loadCaregivers(player) {
    const box = byId("caregiver-choices");
    box.replaceChildren();
    api("GET", "caregivers").then(
      (reply) => {
        if (reply.status !== 200 || !Array.isArray(reply.json) || shownId !== player.id) {
          return;
        }
        const assigned = new Set(Array.isArray(player.caregivers) ? player.caregivers : []);
        box.replaceChildren(
          ...reply.json.map((caregiver, index) => {
            const label = document.createElement("label");
            label.className = "choice";
            const box = document.createElement("input");
            box.type = "checkbox";
            box.value = String(caregiver.login);
            box.id = "caregiver-" + index;
            box.checked = assigned.has(caregiver.login);
            const text = document.createElement("span");
            text.textContent =
              String(caregiver.login) + (caregiver.admin ? MESSAGES.adminMark : "");
            label.append(box, text);
            return label;
          }),
        );
        if (reply.json.length === 0) {
          say(byId("caregivers-message"), MESSAGES.noCaregivers);
        }
      },
      () => say(byId("caregivers-message"), MESSAGES.unreachable),
    );
  }

  byId("save-caregivers").addEventListener("click", () => {
    const id = shownId;
    const logins = [...byId("caregiver-choices").querySelectorAll("input:checked")].map(
      (box) => box.value,
    );
    const message = byId("caregivers-message");
    api("PUT", "players/" + id + "/caregivers", { logins }).then(
      (reply) => {
        if (reply.status === 200 || reply.status === 204) {
          say(message, MESSAGES.caregiversSaved);
          loadPlayers();
        } else if (reply.status !== 401) {
          say(message, reasonOf(reply, MESSAGES.failed));
        }
      },
      () => say(message, MESSAGES.unreachable),
    );
  });

  // ---- A player's medicine list ----

  function select(options, value, label) {
    const element = document.createElement("select");
    element.setAttribute("aria-label", label);
    for (const option of options) {
      const item = document.createElement("option");
      item.value = option;
      item.textContent = option;
      element.append(item);
    }
    element.value = options.includes(value) ? value : options[0];
    return element;
  }

  function renumberMedicines() {
    [...byId("medicine-rows").children].forEach((row, index) => {
      const n = index + 1;
      row.querySelector(".medicine-number").textContent = n + ".";
      row.querySelector("input").setAttribute("aria-label", MESSAGES.medicineName(n));
      const [time, rule] = row.querySelectorAll("select");
      time.setAttribute("aria-label", MESSAGES.medicineTime(n));
      rule.setAttribute("aria-label", MESSAGES.medicineRule(n));
      row.querySelector("button").setAttribute("aria-label", MESSAGES.medicineRemoveLabel(n));
    });
    byId("add-medicine").disabled = byId("medicine-rows").children.length >= MAX_MEDICINES;
  }

  function medicineRow(medicine) {
    const row = document.createElement("div");
    row.className = "medicine-row";
    const number = document.createElement("span");
    number.className = "medicine-number";
    const name = document.createElement("input");
    name.type = "text";
    name.maxLength = 12;
    name.autocomplete = "off";
    name.placeholder = "약 이름";
    name.value = medicine ? String(medicine.name || "") : "";
    const time = select(TIMES, medicine && medicine.time, "");
    const rule = select(RULES, medicine && medicine.rule, "");
    const remove = document.createElement("button");
    remove.type = "button";
    remove.className = "button secondary remove";
    remove.textContent = MESSAGES.medicineRemove;
    remove.addEventListener("click", () => {
      row.remove();
      renumberMedicines();
    });
    row.append(number, name, time, rule, remove);
    return row;
  }

  function showMedicines(list) {
    byId("medicine-rows").replaceChildren(...list.map(medicineRow));
    renumberMedicines();
  }

  function loadMedicines(id) {
    showMedicines([]);
    api("GET", "players/" + id + "/medicines").then(
      (reply) => {
        const list = reply.json && reply.json.medicines;
        if (reply.status === 200 && Array.isArray(list) && shownId === id) {
          showMedicines(list);
          if (list.length === 0) {
            say(byId("medicines-message"), MESSAGES.medicinesDefault);
          }
        }
      },
      () => say(byId("medicines-message"), MESSAGES.unreachable),
    );
  }

  byId("add-medicine").addEventListener("click", () => {
    const rows = byId("medicine-rows");
    if (rows.children.length >= MAX_MEDICINES) {
      say(byId("medicines-message"), MESSAGES.medicinesFull);
      return;
    }
    const row = medicineRow(null);
    rows.append(row);
    renumberMedicines();
    row.querySelector("input").focus();
  });

  byId("save-medicines").addEventListener("click", () => {
    const medicines = [...byId("medicine-rows").children].map((row) => {
      const [time, rule] = row.querySelectorAll("select");
      return { name: row.querySelector("input").value.trim(), time: time.value, rule: rule.value };
    });
    const message = byId("medicines-message");
    api("PUT", "players/" + shownId + "/medicines", { medicines }).then(
      (reply) => {
        if (reply.status === 200 || reply.status === 204) {
          say(
            message,
            medicines.length === 0 ? MESSAGES.medicinesDefault : MESSAGES.medicinesSaved,
          );
        } else if (reply.status !== 401) {
          // 422 names the row and what is wrong with it.
          say(message, reasonOf(reply, MESSAGES.failed), true);
        }
      },
      () => say(message, MESSAGES.unreachable),
    );
  });

  // ---- Which view: #player-ID or the list ----

  function route() {
    if (!me) {
      return;
    }
    const match = /^#player-([1-9][0-9]{0,9})$/.exec(location.hash);
    // One's own password is changed from the list, not beside a resident's page.
    show(byId("password-box"), !match);
    if (match) {
      openPlayer(Number(match[1]));
    } else {
      shownId = null;
      show(byId("player-view"), false);
      show(byId("list-view"), true);
    }
  }

  window.addEventListener("hashchange", route);

  accounts.setUp({
    api,
    say,
    reasonOf,
    fact,
    dateTimeText,
    failed: MESSAGES.failed,
    unreachable: MESSAGES.unreachable,
    signedOutText: MESSAGES.signedOut,
    signedIn: () => me !== null,
    signedOut,
    activity: accounts.noteActivity,
    shownPlayer: () => playerById(shownId),
    playerDeleted(message) {
      location.hash = "";
      loadPlayers();
      say(byId("notice"), message);
    },
    // After a temporary password was replaced: the page as after a sign-in.
    reload: () => signedIn(me),
  });
  byId("back-button").addEventListener("click", () => {
    location.hash = "";
  });

  api("GET", "me").then(
    (reply) => {
      if (reply.status === 200 && reply.json && typeof reply.json.login === "string") {
        signedIn(reply.json);
      } else {
        signedOut("");
      }
    },
    () => signedOut(MESSAGES.unreachable),
  );

  // Korean where this browser has no Korean font.
  ensureKoreanFont();
}

export { start };
