import { startServer } from "./support/server.mjs";
import { openBrowser } from "./support/browser.mjs";
const server = await startServer({ replacements: { "/byeorisom.js": "window.__standInLoaded = true;" } });
const P = (f) => ({ menuVisible: false, hudVisible: false, modalVisible: false, blockPointer: false, leftLines: [], rightLines: [], centerLine: "", contentBlocks: [], toastText: "", modalKicker: "", modalTitle: "", modalBody: "", modalLines: [], primaryAction: "", primaryLabel: "", secondaryAction: "", secondaryLabel: "", ...f });
const opt = (x, y, text) => ({ x, y, w: 548, h: 126, text, fontSize: 49, fontWeight: 800, color: "#323632", paddingX: 14, paddingY: 8, lineHeight: 1.15 });
const Q = P({ hudVisible: true, leftLines: ["단계 1", "문항 2 / 5"], rightLines: ["점수 1"], centerLine: "알맞은 것을 골라 주세요.", toastText: "맞았습니다.",
  contentBlocks: [{ x: 188, y: 158, w: 1064, h: 224, text: "혈압약은 언제 드시나요?", fontSize: 49, fontWeight: 800, color: "#323632", paddingX: 16, paddingY: 10, lineHeight: 1.25 }, opt(160, 436, "아침"), opt(732, 436, "낮"), opt(160, 586, "저녁"), opt(732, 586, "밤")] });
const D = P({ modalVisible: true, blockPointer: true, modalKicker: "ROUND CLEAR", modalTitle: "단계를 마쳤습니다", modalBody: "다음 단계 버튼이나 스페이스바로 계속 진행할 수 있습니다.", modalLines: ["이번 단계 점수 5 / 5"], primaryAction: "next", primaryLabel: "다음 단계", secondaryAction: "menu", secondaryLabel: "메인으로" });
for (const [w, h] of [[1280, 800], [844, 390], [1920, 1080], [390, 844]]) {
  const b = await openBrowser({ viewport: { width: w, height: h }, hasTouch: true });
  const page = b.page;
  await page.goto(server.url);
  await page.waitForFunction(() => window.__standInLoaded);
  await page.evaluate(() => window.__nobraGameUi.levelFinished(2));
  await page.evaluate((t) => window.__nobraGameUi.setState(t), JSON.stringify(P({ menuVisible: true, blockPointer: true })));
  await page.keyboard.press("Tab");
  await page.screenshot({ path: `/tmp/page/shots/menu-${w}x${h}.png` });
  await page.evaluate((t) => window.__nobraGameUi.setState(t), JSON.stringify({ ...Q, toastText: "" }));
  const box = await page.locator("#canvas").boundingBox();
  await page.waitForTimeout(800);
  await page.touchscreen.tap(box.x + box.width * (900 / 1440), box.y + box.height * (500 / 900));
  await page.evaluate((t) => window.__nobraGameUi.setState(t), JSON.stringify(Q));
  await page.screenshot({ path: `/tmp/page/shots/question-${w}x${h}.png` });
  await page.locator("#stop-button").click();
  await page.screenshot({ path: `/tmp/page/shots/confirm-${w}x${h}.png` });
  await page.evaluate((t) => window.__nobraGameUi.setState(t), JSON.stringify(D));
  await page.screenshot({ path: `/tmp/page/shots/dialog-${w}x${h}.png` });
  await b.close();
}
await server.close();
