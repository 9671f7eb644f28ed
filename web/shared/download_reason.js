// Asks why a resident's data is downloaded before it is: the centre's personal-data rules
// want each download's reason confirmed, and the server records it with the download. One
// modal dialog made here (all its texts as text), for the dashboard and the report page.
const REASONS = [
  "가족(보호자) 상담",
  "담당자 회의·사례 관리",
  "기관 보고·점검",
  "본인 또는 가족의 열람 요청",
];
const OTHER = "직접 적기";
const MAX_REASON = 200;

function element(tag, properties, ...children) {
  const made = document.createElement(tag);
  Object.assign(made, properties);
  made.append(...children);
  return made;
}

// Resolves to the reason chosen or typed, or null when the caregiver cancels.
function askReason(what) {
  return new Promise((resolve) => {
    const dialog = element("dialog", { id: "reason-dialog", className: "reason-dialog" });
    dialog.setAttribute("aria-labelledby", "reason-title");
    const title = element("h2", { id: "reason-title", textContent: "내려받는 까닭" });
    const intro = element("p", {
      textContent: what + "을(를) 내려받는 까닭을 골라 주세요. 접속기록에 남습니다.",
    });
    const choices = element("div", { className: "reason-choices" });
    choices.setAttribute("role", "radiogroup");
    choices.setAttribute("aria-labelledby", "reason-title");
    const other = element("input", {
      type: "text",
      id: "reason-other-text",
      maxLength: MAX_REASON,
      autocomplete: "off",
      disabled: true,
    });
    other.setAttribute("aria-label", "까닭 직접 적기");
    [...REASONS, OTHER].forEach((reason, index) => {
      const radio = element("input", { type: "radio", name: "reason", value: reason });
      radio.id = "reason-" + index;
      radio.addEventListener("change", () => {
        other.disabled = reason !== OTHER;
        if (reason === OTHER) {
          other.focus();
        }
      });
      choices.append(
        element("label", { className: "choice" }, radio, element("span", { textContent: reason })),
      );
    });
    choices.append(other);
    const problem = element("p", { className: "error", id: "reason-problem", hidden: true });
    problem.setAttribute("role", "alert");
    const ok = element("button", {
      type: "button",
      id: "reason-ok",
      className: "button primary",
      textContent: "내려받기",
    });
    const cancel = element("button", {
      type: "button",
      id: "reason-cancel",
      className: "button secondary",
      textContent: "그만두기",
    });
    dialog.append(
      title,
      intro,
      choices,
      problem,
      element("div", { className: "buttons start" }, ok, cancel),
    );

    const finish = (reason) => {
      dialog.close();
      dialog.remove();
      resolve(reason);
    };
    ok.addEventListener("click", () => {
      const chosen = dialog.querySelector("input[name=reason]:checked");
      const reason = chosen ? (chosen.value === OTHER ? other.value.trim() : chosen.value) : "";
      if (reason === "") {
        problem.textContent = "까닭을 골라 주거나 적어 주세요.";
        problem.hidden = false;
        return;
      }
      finish(reason);
    });
    cancel.addEventListener("click", () => finish(null));
    dialog.addEventListener("cancel", (event) => {
      event.preventDefault();
      finish(null);
    });
    document.body.append(dialog);
    dialog.showModal();
  });
}

export { askReason };
