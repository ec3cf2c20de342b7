// The live-ops console in a real browser (Debian's chromium driven by playwright-core), over a
// real game-service and game-backend and headless runs of the game: a failed and a good
// sign-in, a gift for every player consumed by a game run, group weights that send the next
// new player to group C, the funnel counting that run's events, a roll-back and the sign-out.
// Screenshots of every page go to $CONSOLE_SCREENSHOTS. Exit 77 (skipped) without chromium or
// without the npm packages.
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import fs from "node:fs";
import { createRequire } from "node:module";
import os from "node:os";
import path from "node:path";
import readline from "node:readline";

const env = process.env;
const SKIP = 77;

function findOnPath(name) {
  for (const dir of (env.PATH || "").split(path.delimiter)) {
    const candidate = path.join(dir, name);
    try {
      fs.accessSync(candidate, fs.constants.X_OK);
      return candidate;
    } catch {}
  }
  return null;
}

const chromiumPath = findOnPath("chromium");
if (!chromiumPath) {
  console.log("skipped: no chromium on PATH");
  process.exit(SKIP);
}
let chromium;
try {
  ({ chromium } = createRequire(path.join(env.CONSOLE_NODE_DIR, "package.json"))("playwright-core"));
} catch {
  console.log("skipped: playwright-core is not installed in " + env.CONSOLE_NODE_DIR);
  process.exit(SKIP);
}

const source = env.GAME_SOURCE_DIR;
const shots = env.CONSOLE_SCREENSHOTS;
fs.mkdirSync(shots, { recursive: true });
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), "console-browser-"));
const children = [];

// Starts a server and resolves with the lines it printed up to "listening on …".
function startServer(binary, args) {
  return new Promise((resolve, reject) => {
    const child = spawn(binary, args, { stdio: ["ignore", "pipe", "inherit"] });
    children.push(child);
    const lines = [];
    const timer = setTimeout(() => reject(new Error(binary + " did not start")), 15000);
    readline.createInterface({ input: child.stdout }).on("line", (line) => {
      lines.push(line);
      if (line.startsWith("listening on ")) {
        clearTimeout(timer);
        resolve(lines);
      }
    });
    child.on("exit", (code) => reject(new Error(binary + " ended with " + code)));
  });
}

function portOf(lines, pattern) {
  for (const line of lines) {
    const m = line.match(pattern);
    if (m) return m[1];
  }
  throw new Error("no address in " + lines.join(" | "));
}

// A headless run of the game on a data folder of its own; the uid it saved under.
function playHeadless(name) {
  const dataDir = path.join(tmp, name);
  fs.mkdirSync(path.join(dataDir, "backend"), { recursive: true });
  fs.copyFileSync(path.join(tmp, "identity.key"), path.join(dataDir, "backend", "identity.key"));
  const trace = path.join(tmp, name + ".jsonl");
  const run = spawnSync(env.GAME_BINARY, ["--headless", "--frames", "1800", "--data-dir", dataDir,
                                          "--service-url", serviceUrl, "--backend-url", backendUrl,
                                          "--trace", trace], { stdio: "ignore", timeout: 120000 });
  assert.equal(run.status, 0, name + " ended with " + run.status);
  const saved = fs.readFileSync(trace, "utf8").split("\n").filter(Boolean).map((l) => JSON.parse(l))
    .find((l) => l.kind === "save" && l.uid);
  assert.ok(saved, name + " saved no profile");
  return saved.uid;
}

async function shot(page, name) {
  await page.screenshot({ path: path.join(shots, name + ".png"), fullPage: true });
}

let serviceUrl;
let backendUrl;
let browser;
let failed = false;
try {
  const svc = path.join(tmp, "service");
  const be = path.join(tmp, "backend");
  serviceUrl = "http://127.0.0.1:" +
    portOf(await startServer(env.GAME_SERVICE_BINARY, ["--listen", "127.0.0.1:0", "--data-dir", svc]),
           /^listening on 127\.0\.0\.1:(\d+)$/);
  const lines = await startServer(env.GAME_BACKEND_BINARY, [
    "--listen", "127.0.0.1:0", "--data-dir", be, "--rules", path.join(source, "assets/backend/rules.json"),
    "--config-seed", path.join(source, "assets/config/app-config.json"),
    "--identity-key", path.join(tmp, "identity.key"),
    "--console-listen", "127.0.0.1:0", "--inbox-data-dir", svc]);
  backendUrl = "http://127.0.0.1:" + portOf(lines, /^listening on 127\.0\.0\.1:(\d+)$/);
  const consoleUrl = "http://127.0.0.1:" + portOf(lines, /^console on http:\/\/127\.0\.0\.1:(\d+)\/$/);
  const password = "a browser test password";
  const added = spawnSync(env.GAME_BACKEND_BINARY, ["operator", "add", "ops", "--data-dir", be],
                          { input: password + "\n" });
  assert.equal(added.status, 0, String(added.stderr));

  browser = await chromium.launch({ executablePath: chromiumPath, args: ["--no-sandbox"] });
  const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
  // Nothing may be loaded from another host.
  const foreign = [];
  page.on("request", (r) => { if (!r.url().startsWith(consoleUrl)) foreign.push(r.url()); });

  // A failed sign-in, then a good one.
  await page.goto(consoleUrl + "/gifts");
  assert.equal(new URL(page.url()).pathname, "/login");
  await page.fill("input[name=name]", "ops");
  await page.fill("input[name=password]", "not the password");
  await page.click("button[type=submit]");
  await page.waitForSelector(".error");
  assert.match(await page.textContent(".error"), /Wrong operator name or password/, await page.content());
  await shot(page, "login-failed");
  await page.fill("input[name=name]", "ops");
  await page.fill("input[name=password]", password);
  await page.click("button[type=submit]");
  await page.waitForURL(consoleUrl + "/gifts");

  // A gift for every player, previewed as the game's popup, consumed by a game run.
  await page.fill("#compose input[name=title]", "Browser gift");
  await page.fill("#compose textarea[name=message]", "From the console");
  await page.selectOption("#compose select[name=type0]", "coin");
  await page.fill("#compose input[name=amount0]", "75");
  await page.selectOption("#compose select[name=type1]", "extralife");
  await page.fill("#compose input[name=amount1]", "2");
  assert.equal(await page.textContent("#preview [data-preview=title]"), "Browser gift");
  assert.match(await page.textContent("#preview [data-preview=items]"), /\+75.*\+2/);
  await shot(page, "gifts-compose");
  await page.click("#compose button[type=submit]");
  await page.waitForSelector(".notice");
  const postId = new URL(page.url()).searchParams.get("sent");
  assert.ok(postId);
  const consumedCell = `#posts tr:has-text("${postId}") td.num`;
  assert.equal((await page.textContent(consumedCell)).trim(), "0");
  const first = playHeadless("game1");
  await page.goto(consoleUrl + "/gifts");
  assert.equal((await page.textContent(consumedCell)).trim(), "1");
  await shot(page, "gifts-consumed");
  await page.goto(consoleUrl + "/players?q=" + first);
  assert.match(await page.textContent("#inbox"), new RegExp(postId + ".*consumed"));
  const firstInC = /group_C/.test(await page.textContent("#player"));

  // Weights 0, 0, 100: the next new player lands in group C.
  await page.goto(consoleUrl + "/config");
  const seeded = JSON.parse(fs.readFileSync(path.join(source, "assets/config/app-config.json"), "utf8"));
  assert.equal(await page.inputValue("input[name=rate_C]"), String(seeded.advertisement.testC.rate));
  await page.fill("input[name=rate_A]", "0");
  await page.fill("input[name=rate_B]", "0");
  await page.fill("input[name=rate_C]", "100");
  await page.fill("input[name=note]", "every new player to C");
  await page.click("#config button[type=submit]");
  await page.waitForSelector(".notice");
  assert.match(await page.textContent("#diff"), /advertisement\/testC\/rate/);
  await shot(page, "config-saved");
  const second = playHeadless("game2");
  await page.goto(consoleUrl + "/players?q=" + second);
  assert.match(await page.textContent("#player"), /group_C/);
  await shot(page, "player");

  // The funnel counts both runs' first opens; the second one in group C.
  await page.goto(consoleUrl + "/analytics");
  const row = async (group) => (await page.locator(`#funnel tr:has-text("${group}") td`).allTextContents());
  const c = await row("group_C");
  const inC = firstInC ? "2" : "1";
  assert.equal(c[1], inC, "group C players: " + c);
  assert.equal(c[2], inC, "group C first opens: " + c);
  assert.equal(c[4], inC, "group C loading complete: " + c);
  const sum = (await page.locator("#funnel tr td:nth-child(3)").allTextContents())
    .reduce((a, b) => a + Number(b), 0);
  assert.equal(sum, 2);
  assert.ok(await page.locator("svg polyline, svg rect").count() > 4);
  await shot(page, "analytics");

  // Roll back to the configuration as it was found.
  await page.goto(consoleUrl + "/config");
  await page.click('#versions tr:has-text("as found") button');
  await page.waitForSelector(".notice");
  assert.equal(await page.inputValue("input[name=rate_C]"), String(seeded.advertisement.testC.rate));
  assert.equal(await page.inputValue("input[name=rate_A]"), String(seeded.advertisement.testA.rate));
  await shot(page, "config-rolled-back");

  await page.goto(consoleUrl + "/audit");
  assert.match(await page.textContent("#audit"), /configuration rolled back/);
  await shot(page, "audit");
  await page.click("nav button[type=submit]");
  await page.waitForURL(consoleUrl + "/login");
  await page.goto(consoleUrl + "/gifts");
  assert.equal(new URL(page.url()).pathname, "/login");
  assert.deepEqual(foreign, []);
  console.log("console browser test: 1 passed, 0 failed");
} catch (e) {
  failed = true;
  console.error(e);
  console.log("console browser test: 0 passed, 1 failed");
} finally {
  if (browser) await browser.close();
  for (const child of children) child.kill("SIGTERM");
  fs.rmSync(tmp, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);
