// The world table's page as a person sees it: the real morvane-server on a free loopback
// port with a fresh SQLite database, Debian's chromium headless, and what the page shows:
// the boards' order, their tabs and pages, a replay downloaded, hostile names as text, a
// registration refused, the page in German, and screenshots at a phone's and a desktop's
// width, light and dark.
import { execFileSync, spawn } from 'node:child_process';
import { createHash, generateKeyPairSync, randomBytes, sign } from 'node:crypto';
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createRequire } from 'node:module';

const here = dirname(fileURLToPath(import.meta.url));
const env = (name) => {
    const value = process.env[name];
    if (!value) throw new Error(`${name} is not set (the test runs from ctest)`);
    return value;
};
const serverProgram = env('MORVANE_SERVER');
const seedProgram = env('MORVANE_SEED');
const replayFile = env('MORVANE_REPLAY');
const screenshots = env('MORVANE_SCREENSHOTS');

// A hang is a failure, well inside ctest's own limit.
const deadline = setTimeout(() => {
    console.error('world_table: timed out');
    process.exit(1);
}, 150_000);

let chromium;
try {
    ({ chromium } = createRequire(join(here, 'package.json'))('playwright-core'));
} catch {
    throw new Error('playwright-core is missing: run `npm ci` in tests/browser (./dev test does)');
}

let passed = 0;
let failed = 0;
function check(what, condition, detail = '') {
    if (condition) {
        passed++;
    } else {
        failed++;
        console.error(`FAIL ${what}${detail ? `: ${detail}` : ''}`);
    }
}
function same(what, actual, expected) {
    const a = JSON.stringify(actual);
    const e = JSON.stringify(expected);
    check(what, a === e, `got ${a}, expected ${e}`);
}

function freePort() {
    return new Promise((resolve, reject) => {
        const probe = createServer();
        probe.on('error', reject);
        probe.listen(0, '127.0.0.1', () => {
            const { port } = probe.address();
            probe.close(() => resolve(port));
        });
    });
}

async function waitForHealth(base, server) {
    const until = Date.now() + 15_000;
    while (Date.now() < until) {
        if (server.exitCode !== null) throw new Error(`morvane-server exited with ${server.exitCode}`);
        try {
            const answer = await fetch(`${base}/healthz`, { signal: AbortSignal.timeout(1000) });
            if (answer.ok) return;
        } catch {
            // not listening yet
        }
        await new Promise((resolve) => setTimeout(resolve, 100));
    }
    throw new Error('morvane-server did not answer /healthz within 15 s');
}

// A player as the game is one: an Ed25519 key, every write signed (server/API.md).
class Player {
    constructor() {
        const { publicKey, privateKey } = generateKeyPairSync('ed25519');
        this.key = Buffer.from(publicKey.export({ format: 'jwk' }).x, 'base64url').toString('hex');
        this.secret = privateKey;
    }
    async call(base, method, target, body = '') {
        const time = String(Math.floor(Date.now() / 1000));
        const nonce = randomBytes(16).toString('hex');
        const bodyHash = createHash('sha256').update(body).digest('hex');
        const message = ['morvane-request-v1', method, target, time, nonce, bodyHash].join('\n');
        const signature = sign(null, Buffer.from(message), this.secret).toString('hex');
        const answer = await fetch(base + target, {
            method,
            body: body || undefined,
            headers: {
                Authorization: `Morvane-Ed25519 key=${this.key}, time=${time}, nonce=${nonce}, signature=${signature}`,
                'Content-Type': 'application/json',
            },
            signal: AbortSignal.timeout(10_000),
        });
        return { status: answer.status, json: await answer.json() };
    }
}

function chromiumPath() {
    try {
        return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
    } catch {
        throw new Error('chromium is not on PATH (./dev installs Debian\'s chromium)');
    }
}

async function boardNames(page) {
    return page.$$eval('tbody td.name', (cells) => cells.map((cell) => cell.textContent));
}
async function firstRank(page) {
    return page.$eval('tbody tr td.n', (cell) => Number(cell.textContent));
}

const work = mkdtempSync(join(tmpdir(), 'morvane-browser-'));
let server;
let context;
try {
    const database = `sqlite:${join(work, 'world-table.sqlite')}`;
    const expected = JSON.parse(
        execFileSync(seedProgram, [database, replayFile], { encoding: 'utf8', timeout: 60_000 }));
    const port = await freePort();
    const base = `http://127.0.0.1:${port}`;
    server = spawn(serverProgram, ['--listen', `127.0.0.1:${port}`, '--database', database,
        '--verifiers', '0'], { stdio: ['ignore', 'inherit', 'inherit'] });
    await waitForHealth(base, server);

    // Registrations through the real API, signed as the game signs them.
    const hostile = await new Player().call(base, 'POST', '/v1/players', JSON.stringify({ name: '<b>x</b>' }));
    same('a name with markup is refused', [hostile.status, hostile.json.error?.code], [422, 'bad-name']);
    const twin = await new Player().call(base, 'POST', '/v1/players', JSON.stringify({ name: 'ZOË O\'NEIL & CO' }));
    same('a seeded name is taken, whatever its case', [twin.status, twin.json.error?.code], [409, 'name-taken']);
    const newcomer = await new Player().call(base, 'POST', '/v1/players', JSON.stringify({ name: 'Ada & Co' }));
    same('a good name is registered', [newcomer.status, newcomer.json.name], [201, 'Ada & Co']);

    const userData = mkdtempSync(join(work, 'chromium-'));
    const downloads = join(work, 'downloads');
    mkdirSync(downloads);
    mkdirSync(screenshots, { recursive: true });
    const root = process.getuid() === 0;
    context = await chromium.launchPersistentContext(userData, {
        executablePath: chromiumPath(),
        headless: true,
        // Chromium refuses its sandbox to root; anyone else keeps it.
        chromiumSandbox: !root,
        args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
            '--disable-component-update', '--disable-sync'],
        acceptDownloads: true,
        downloadsPath: downloads,
        viewport: { width: 1280, height: 800 },
        timeout: 30_000,
    });
    const page = context.pages()[0] ?? await context.newPage();
    page.setDefaultTimeout(15_000);
    const dialogs = [];
    page.on('dialog', (dialog) => { dialogs.push(dialog.message()); dialog.dismiss(); });
    await page.setExtraHTTPHeaders({ 'Accept-Language': 'en-GB,en;q=0.9' });

    // The all-time board, page 1: a <table> with the seeded order.
    const first = await page.goto(`${base}/`);
    same('GET / answers', first.status(), 200);
    same('GET / is HTML', first.headers()['content-type'], 'text/html; charset=utf-8');
    const allNames = await boardNames(page);
    same('the all-time board, first page, in order', allNames, expected.all.slice(0, 100));
    check('the first name is shown as text', allNames[0] === 'Zoë O\'Neil & Co', allNames[0]);
    check('a hostile name is shown as text', allNames.includes(expected.hostile), JSON.stringify(allNames.slice(0, 6)));
    same('no markup comes from a name', await page.$$eval('main img, main b', (elements) => elements.length), 0);
    same('the current tab', await page.$eval('.tabs a[aria-current]', (a) => a.textContent), 'All time');

    // Paging: next to the second page and back.
    await Promise.all([page.waitForURL(`${base}/?page=2`), page.click('a[rel=next]')]);
    same('the second page goes on', await boardNames(page), expected.all.slice(100, 200));
    same('its first rank', await firstRank(page), 101);
    same('no page after the last', await page.$$eval('a[rel=next]', (links) => links.length), 0);
    await Promise.all([page.waitForURL(`${base}/`), page.click('a[rel=prev]')]);
    same('back on the first page', await firstRank(page), 1);

    // The tabs.
    await Promise.all([page.waitForURL(`${base}/week`), page.click('.tabs >> text=This week')]);
    same('this week', await boardNames(page), expected.week);
    same('the week tab is current', await page.$eval('.tabs a[aria-current]', (a) => a.textContent), 'This week');
    await Promise.all([page.waitForURL(`${base}/day`), page.click('.tabs >> text=Today')]);
    same('today', await boardNames(page), expected.day);
    await Promise.all([page.waitForURL(`${base}/`), page.click('.tabs >> text=All time')]);

    // A replay, downloaded as a person would: the file arrives and is a replay.
    const [download] = await Promise.all([page.waitForEvent('download'),
        page.click('tbody tr:first-child a[download]')]);
    const saved = join(downloads, 'first.morvane-replay');
    await download.saveAs(saved);
    const bytes = readFileSync(saved);
    check('the download is a replay', bytes.subarray(0, 8).equals(Buffer.from('\x89MORVRP\n', 'latin1')),
        bytes.subarray(0, 8).toString('hex'));
    check('the download is the run\'s replay', bytes.equals(readFileSync(replayFile)));
    check('the download has the replay\'s file name', download.suggestedFilename().endsWith('.morvane-replay'),
        download.suggestedFilename());

    // Her page: the name as text in the heading and the title, the refused run and why, the plot.
    await Promise.all([page.waitForURL(`${base}/players/${expected.zoe}`),
        page.click('tbody tr:first-child td.name a')]);
    same('the player\'s heading', await page.textContent('h2'), 'Zoë O\'Neil & Co');
    same('the player\'s title', await page.title(), 'Zoë O\'Neil & Co · Morvane');
    const verdicts = await page.$$eval('tbody tr td:nth-child(4)', (cells) => cells.map((cell) => cell.textContent));
    check('a refused run says why', verdicts.includes('Refusedthe replay does not play as sent: second 3 differs'),
        JSON.stringify(verdicts));
    same('her plot', await page.$$eval('svg circle', (dots) => dots.length), 3);
    same('her plot is named', await page.$eval('svg', (svg) => svg.getAttribute('aria-label')),
        'Seconds of Zoë O\'Neil & Co\'s runs over time');

    // The hostile name's own page: its title and heading as text too.
    await page.goto(`${base}/`);
    await Promise.all([page.waitForURL(/\/players\//),
        page.click(`tbody tr:nth-child(${expected.all.indexOf(expected.hostile) + 1}) td.name a`)]);
    same('the hostile name\'s heading', await page.textContent('h2'), expected.hostile);
    same('the hostile name\'s title', await page.title(), `${expected.hostile} · Morvane`);
    same('no markup on its page', await page.$$eval('main img, main b', (elements) => elements.length), 0);
    same('the hostile name\'s plot', await page.$eval('svg', (svg) => svg.getAttribute('aria-label')),
        `Seconds of ${expected.hostile}'s runs over time`);

    // German, as the browser asks for it.
    await page.setExtraHTTPHeaders({ 'Accept-Language': 'de-DE,de;q=0.9,en;q=0.5' });
    const german = await page.goto(`${base}/week`);
    same('the page says it is German', german.headers()['content-language'], 'de');
    same('German lang', await page.getAttribute('html', 'lang'), 'de');
    same('German tabs', await page.$$eval('.tabs a', (tabs) => tabs.map((tab) => tab.textContent)),
        ['Allzeit', 'Diese Woche', 'Heute']);
    same('German heading', await page.textContent('h2'), 'Diese Woche');
    // German words are long: the phone's width must still hold them.
    await page.setViewportSize({ width: 390, height: 844 });
    for (const [name, path] of [['board', '/'], ['player', `/players/${expected.zoe}`]]) {
        await page.goto(base + path);
        const overflow = await page.evaluate(() => document.documentElement.scrollWidth - innerWidth);
        check(`German ${name} page within 390 px`, overflow <= 0, `${overflow} px too wide`);
        await page.screenshot({ path: join(screenshots, `${name}-390-light-de.png`), fullPage: name === 'player' });
    }

    // Screenshots: a phone's width and a desktop's, light and dark; the page fits the phone.
    await page.setExtraHTTPHeaders({ 'Accept-Language': 'en' });
    for (const width of [390, 1280]) {
        await page.setViewportSize({ width, height: width === 390 ? 844 : 800 });
        for (const scheme of ['light', 'dark']) {
            await page.emulateMedia({ colorScheme: scheme });
            await page.goto(`${base}/`);
            same(`${scheme} at ${width} px: the background follows`,
                await page.evaluate(() => getComputedStyle(document.body).backgroundColor),
                scheme === 'dark' ? 'rgb(20, 22, 25)' : 'rgb(251, 250, 247)');
            const overflow = await page.evaluate(() => document.documentElement.scrollWidth - innerWidth);
            check(`nothing wider than ${width} px`, overflow <= 0, `${overflow} px too wide`);
            await page.screenshot({ path: join(screenshots, `board-${width}-${scheme}.png`) });
            await page.goto(`${base}/players/${expected.zoe}`);
            const playerOverflow = await page.evaluate(() => document.documentElement.scrollWidth - innerWidth);
            check(`her page within ${width} px`, playerOverflow <= 0, `${playerOverflow} px too wide`);
            await page.screenshot({ path: join(screenshots, `player-${width}-${scheme}.png`), fullPage: true });
        }
    }
    same('no script ran from any name', dialogs, []);
} finally {
    await context?.close().catch(() => {});
    if (server && server.exitCode === null) {
        server.kill('SIGTERM');
        const code = await new Promise((resolve) => {
            const stop = setTimeout(() => { server.kill('SIGKILL'); resolve('killed'); }, 10_000);
            server.on('exit', (exitCode, signal) => { clearTimeout(stop); resolve(exitCode ?? signal); });
        });
        same('the server stops cleanly when told to', code, 0);
    }
    rmSync(work, { recursive: true, force: true });
    clearTimeout(deadline);
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
