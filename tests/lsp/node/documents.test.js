// SPDX-License-Identifier: MIT
// chtypes lsp on open documents, through the reference client: position
// encodings, diagnostics against `chtypes check`, incremental changes, and
// the document requests (each skipped while the server does not offer it).
'use strict';

const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { TextDocument } = require('vscode-languageserver-textdocument');
const { Session, RawSession, frame, runChtypes, initializeMessage } = require('./session');
const { toUnits, checkReports, published } = require('./reports');

function session(t) {
    const s = new Session();
    t.after(() => s.kill());
    return s;
}

// The U+1F600 before each report on its line is one code point, two UTF-16
// units and four UTF-8 bytes: a column in the wrong unit is off.
const faulty = [
    '<ChannelTyps>',
    '    <type index="300" name="😀 A & B" tpye="x" defaultItem="1" hasclassify="0">',
    '        <chlid id="1" name="x"/>',
    '        <child id="3000000000" name="y&#0;z"/>',
    '        <child id="4" name="😀😀" tpye="q"/>',
    '    </type>',
    '</ChannelTyps>',
    '',
].join('\n');

const clean = [
    '<ChannelTyps>',
    '    <type index="1" name="游戏" defaultItem="101" hasclassify="1">',
    '        <Group name="角色扮演">',
    '            <child id="101" name="😀云岭"/>',
    '            <child id="102" name="青锋"/>',
    '        </Group>',
    '    </type>',
    '    <type index="2" name="音乐" defaultItem="201" hasclassify="0">',
    '        <child id="201" name="流行"/>',
    '    </type>',
    '</ChannelTyps>',
    '',
].join('\n');

const uri = 'file:///channel/channeltype.xml';

describe('position encodings', () => {
    // Each row: what the client offers, what the server must choose.
    const offers = [
        { offer: undefined, chosen: 'utf-16' },
        { offer: ['utf-16'], chosen: 'utf-16' },
        { offer: ['utf-8'], chosen: 'utf-8' },
        { offer: ['utf-32'], chosen: 'utf-32' },
        { offer: ['utf-32', 'utf-16'], chosen: 'utf-32' },
        { offer: ['ucs-2', 'latin-1'], chosen: 'utf-16' },
    ];
    for (const { offer, chosen } of offers) {
        it(`offered ${JSON.stringify(offer)}: ${chosen}, and check's reports in it`, async (t) => {
            const s = session(t);
            const general = offer ? { positionEncodings: offer } : undefined;
            const result = await s.initialize(general);
            assert.equal(result.capabilities.positionEncoding || 'utf-16', chosen);
            const diagnostics = await s.open(uri, faulty, 7);
            assert.equal(diagnostics.version, 7);
            assert.deepEqual(published(diagnostics.diagnostics), checkReports(faulty, chosen));
            for (const d of diagnostics.diagnostics)
                assert.equal(d.source, 'chtypes');
            assert.equal((await s.close()).code, 0);
        });
    }

    it('offered both UTF-8 and UTF-32: one of them', async (t) => {
        const s = session(t);
        const result = await s.initialize({ positionEncodings: ['utf-8', 'utf-32'] });
        assert.ok(['utf-8', 'utf-32'].includes(result.capabilities.positionEncoding));
        assert.equal((await s.close()).code, 0);
    });
});

describe('diagnostics', () => {
    it('a clean document gets an empty list with its version', async (t) => {
        const s = session(t);
        await s.initialize();
        const diagnostics = await s.open(uri, clean, 3);
        assert.deepEqual(diagnostics, { uri, version: 3, diagnostics: [] });
        assert.equal((await s.close()).code, 0);
    });

    it('each report spans its token on one line', async (t) => {
        const s = session(t);
        await s.initialize();
        const { diagnostics } = await s.open(uri, faulty);
        const lines = faulty.split('\n');
        // A report on a value spans its attribute, from where check puts it.
        const tokens = new Map([
            ['CT404', /^index="300"$/], ['CT302', /^&$/], ['CT301', /^tpye="[xq]"$/], ['CT206', /^<chlid$/],
            ['CT402', /^id="3000000000"$/], ['CT304', /^&#0;$/],
        ]);
        assert.deepEqual([...new Set(diagnostics.map((d) => d.code))].sort(), [...tokens.keys()].sort());
        for (const d of diagnostics) {
            assert.equal(d.range.start.line, d.range.end.line, d.message);
            const text = lines[d.range.start.line].slice(d.range.start.character, d.range.end.character);
            assert.match(text, tokens.get(d.code), d.message);
        }
        assert.equal((await s.close()).code, 0);
    });

    it('a repeated id points at the first with relatedInformation', async (t) => {
        const s = session(t);
        await s.initialize();
        const text = fs.readFileSync(path.join(__dirname, '..', '..', 'tool', 'documents', 'duplicates.xml'), 'utf8');
        const { diagnostics } = await s.open(uri, text);
        assert.deepEqual(published(diagnostics), checkReports(text, 'utf-16'));
        const repeats = diagnostics.filter((d) => /first on line \d+/.test(d.message));
        assert.equal(repeats.length, 3);
        for (const d of repeats) {
            const first = Number(d.message.match(/first on line (\d+)/)[1]) - 1;
            assert.equal(d.relatedInformation.length, 1, d.message);
            const [related] = d.relatedInformation;
            assert.equal(related.location.uri, uri);
            assert.equal(related.location.range.start.line, first, d.message);
            assert.match(related.message, /\S/);
        }
        assert.equal((await s.close()).code, 0);
    });

    it('closing a document clears its diagnostics', async (t) => {
        const s = session(t);
        await s.initialize();
        assert.notEqual((await s.open(uri, faulty)).diagnostics.length, 0);
        const cleared = new Promise((resolve) => {
            s.waiters.push((p) => (p.uri === uri && p.diagnostics.length === 0 ? (resolve(p), true) : false));
        });
        await s.notify('textDocument/didClose', { textDocument: { uri } });
        await cleared;
        assert.equal((await s.close()).code, 0);
    });
});

describe('incremental changes', () => {
    // Inserting "Q&" right after the U+1F600 of the first sub-type's name:
    // the name reads as "😀Q云岭" only if the range is in the chosen unit.
    const line = 3;
    const lineText = clean.split('\n')[line];
    const after = lineText.indexOf('😀') + 2;
    for (const encoding of ['utf-16', 'utf-8', 'utf-32']) {
        it(`a range in ${encoding} lands where the client means`, async (t) => {
            const s = session(t);
            await s.initialize({ positionEncodings: [encoding] });
            assert.equal(s.capabilities.positionEncoding || 'utf-16', encoding);
            await s.open(uri, clean, 1);
            const character = toUnits(lineText, Array.from(lineText.slice(0, after)).length, encoding);
            const at = { line, character };
            const inserted = await s.change(uri, 2, [{ range: { start: at, end: at }, text: 'Q&' }]);
            const edited = clean.split('\n');
            edited[line] = lineText.slice(0, after) + 'Q&' + lineText.slice(after);
            assert.deepEqual(published(inserted.diagnostics), checkReports(edited.join('\n'), encoding));
            assert.match(inserted.diagnostics[0].message, /reads as "😀Q云岭"/);
            // Removing the two again leaves the document clean.
            const end = { line, character: character + 2 };
            const removed = await s.change(uri, 3, [{ range: { start: at, end }, text: '' }]);
            assert.deepEqual(removed.diagnostics, []);
            assert.equal((await s.close()).code, 0);
        });
    }

    it('changes that wait together are checked once, at the last version', async (t) => {
        const s = new RawSession();
        t.after(() => s.kill());
        s.send(initializeMessage(1));
        await s.receive(1);
        const notification = (method, params) => frame({ jsonrpc: '2.0', method, params });
        const change = (version, text) => notification('textDocument/didChange',
            { textDocument: { uri, version }, contentChanges: [{ text }] });
        // One write: the server finds them all waiting.
        s.write(Buffer.concat([
            notification('initialized', {}),
            notification('textDocument/didOpen', { textDocument: { uri, languageId: 'xml', version: 1, text: faulty } }),
            change(2, faulty), change(3, faulty), change(4, clean),
        ]));
        const [, published] = await s.receive(2);
        assert.equal(published.method, 'textDocument/publishDiagnostics');
        assert.deepEqual(published.params, { uri, version: 4, diagnostics: [] });
        s.send({ jsonrpc: '2.0', id: 2, method: 'shutdown' });
        const [, , shutdown] = await s.receive(3);
        assert.equal(shutdown.id, 2, 'nothing published between');
        s.send({ jsonrpc: '2.0', method: 'exit' });
        assert.equal((await s.process.exit()).code, 0);
    });

    const range = (line, character, endLine, endCharacter) => ({
        start: { line, character }, end: { line: endLine, character: endCharacter },
    });
    // A new line, then an edit inside it, then a whole line removed
    // elsewhere: each range is read in the text the one before left.
    const inOrder = [
        { range: range(8, 0, 8, 0), text: '        <child id="202" name="摇滚"/>\n' },
        { range: range(8, 19, 8, 22), text: '3000000000' },
        { range: range(4, 0, 5, 0), text: '' },
    ];
    // Each row: notifications of changes to the clean document, in turn.
    // After each the reports equal check's of the reference model's text;
    // the last leaves `codes` (line:code).
    const sequences = [
        { name: 'several changes in one notification apply in order', notifications: [inOrder], codes: ['7:CT402'] },
        { name: 'a change without a range replaces the whole text', notifications: [inOrder, [{ text: clean }]], codes: [] },
        {
            name: 'ranges past the line end and the document end are clamped',
            notifications: [
                [{ range: range(3, 500, 3, 900), text: ' <child id="3000000000" name="n"/>' }],
                [{ range: range(1000, 0, 1000, 5), text: '<x/>' }],
            ],
            codes: ['3:CT402', '11:CT201'],
        },
    ];
    for (const row of sequences) {
        it(row.name, async (t) => {
            const s = session(t);
            await s.initialize();
            await s.open(uri, clean, 1);
            const doc = TextDocument.create(uri, 'xml', 1, clean);
            let changed;
            for (const [i, changes] of row.notifications.entries()) {
                TextDocument.update(doc, changes, i + 2);
                changed = await s.change(uri, i + 2, changes);
                assert.deepEqual(published(changed.diagnostics), checkReports(doc.getText(), 'utf-16'));
            }
            assert.deepEqual(changed.diagnostics.map((d) => `${d.range.start.line}:${d.code}`), row.codes);
            assert.equal((await s.close()).code, 0);
        });
    }
});

// The document requests (UTF-16 positions): a session on `text` when the
// server offers `capability`, else the test is skipped and this is null.
async function openWith(t, capability, text) {
    const s = session(t);
    await s.initialize();
    if (!s.capabilities[capability]) {
        t.skip(`the server offers no ${capability} yet`);
        return null;
    }
    s.opened = await s.open(uri, text);
    return s;
}

function hoverText(hover) {
    const c = hover && hover.contents;
    if (!c)
        return '';
    if (typeof c === 'string')
        return c;
    if (Array.isArray(c))
        return c.map((x) => (typeof x === 'string' ? x : x.value)).join('\n');
    return c.value;
}

describe('document requests', () => {
    it('hover on a value and an element tells what the loader reads', async (t) => {
        const s = await openWith(t, 'hoverProvider', faulty);
        if (!s)
            return;
        const lines = faulty.split('\n');
        const at = (line, text, offset = 1) => ({ line, character: lines[line].indexOf(text) + offset });
        const hover = (position) => s.request('textDocument/hover', { textDocument: { uri }, position });
        const index = hoverText(await hover(at(1, '300')));
        assert.match(index, /\b44\b/, index);
        const id = hoverText(await hover(at(3, '3000000000')));
        assert.match(id, /2147483647/, id);
        const element = hoverText(await hover(at(1, '<type')));
        assert.match(element, /main type/i, element);
        const unread = hoverText(await hover(at(1, 'tpye')));
        assert.match(unread, /not read/, unread);
        assert.equal((await s.close()).code, 0);
    });

    it('documentSymbol outlines main types, groups and sub-types', async (t) => {
        const s = await openWith(t, 'documentSymbolProvider', clean);
        if (!s)
            return;
        const symbols = await s.request('textDocument/documentSymbol', { textDocument: { uri } });
        const outline = (list) => list.map((x) => [x.name, outline(x.children || [])]);
        const names = JSON.stringify(outline(symbols));
        for (const name of ['游戏', '角色扮演', '😀云岭', '青锋', '音乐', '流行'])
            assert.ok(names.includes(name), `${name} missing from ${names}`);
        assert.equal(symbols.length, 2, names);
        assert.equal(symbols[0].children.length, 1, 'one group');
        assert.equal(symbols[0].children[0].children.length, 2, 'two sub-types in it');
        assert.equal(symbols[1].children.length, 1, 'one sub-type');
        assert.equal(symbols[0].range.start.line, 1);
        assert.equal(symbols[0].range.end.line, 6);
        assert.equal((await s.close()).code, 0);
    });

    it('completion offers names the element lacks and 0/1 for hasclassify', async (t) => {
        // Being typed: it does not parse. An empty hasclassify is not 1, so
        // the element under the main type is <child>.
        const text = '<ChannelTyps>\n    <type index="1" hasclassify="">\n        <\n    </type>\n</ChannelTyps>\n';
        const s = await openWith(t, 'completionProvider', text);
        if (!s)
            return;
        const complete = async (line, character) => {
            const r = await s.request('textDocument/completion', { textDocument: { uri }, position: { line, character } });
            return (Array.isArray(r) ? r : r.items).map((i) => i.insertText || i.label);
        };
        const attributes = await complete(1, 19);
        assert.ok(attributes.some((l) => l.startsWith('name')), attributes.join());
        assert.ok(attributes.some((l) => l.startsWith('defaultItem')), attributes.join());
        assert.ok(!attributes.some((l) => l.startsWith('index')), attributes.join());
        const values = await complete(1, 33);
        assert.deepEqual([...values].sort(), ['0', '1']);
        const elements = await complete(2, 9);
        assert.ok(elements.some((l) => l.startsWith('child')), elements.join());
        assert.equal((await s.close()).code, 0);
    });

    // Each row: the report on `line` of `text` (the faulty document unless
    // given), and the text its quick fix must leave.
    const misspelt = (name) => [
        '<ChannelTyps>',
        `    <${name === 'tpye' ? 'tpye' : 'type'} index="1" name="a" defaultItem="1" ${name === 'hasClassify' ? 'hasClassify' : 'hasclassify'}="1">`,
        '        <Group name="g">',
        `            <${name === 'chlid' ? 'chlid' : 'child'} id="1" name="x"/>`,
        '        </Group>',
        `    </${name === 'tpye' ? 'tpye' : 'type'}>`,
        '</ChannelTyps>',
        '',
    ].join('\n');
    const replaceLine = (text, line, content) => {
        const lines = text.split('\n');
        lines[line] = content;
        return lines.join('\n');
    };
    const fixes = [
        { name: 'a bare & becomes &amp;', code: 'CT302', line: 1,
            fixed: replaceLine(faulty, 1, '    <type index="300" name="😀 A &amp; B" tpye="x" defaultItem="1" hasclassify="0">') },
        { name: 'an id past 2^31 takes its negative form', code: 'CT402', line: 3,
            fixed: replaceLine(faulty, 3, '        <child id="-1294967296" name="y&#0;z"/>') },
        { name: 'a zero character reference is removed', code: 'CT304', line: 3,
            fixed: replaceLine(faulty, 3, '        <child id="3000000000" name="yz"/>') },
        { name: '<tpye> becomes <type>, both tags', text: misspelt('tpye'), code: 'CT203', line: 1, fixed: misspelt('') },
        { name: 'hasClassify becomes hasclassify', text: misspelt('hasClassify'), code: 'CT204', line: 1, fixed: misspelt('') },
        { name: '<chlid> becomes <child>', text: misspelt('chlid'), line: 3, fixed: misspelt('') },
    ];
    for (const fix of fixes) {
        it(`quick fix: ${fix.name}, and the report goes`, async (t) => {
            const text = fix.text || faulty;
            const s = await openWith(t, 'codeActionProvider', text);
            if (!s)
                return;
            const { diagnostics } = s.opened;
            const diagnostic = diagnostics.find((d) => (!fix.code || d.code === fix.code) && d.range.start.line === fix.line);
            assert.ok(diagnostic, `no ${fix.code || 'report'} on line ${fix.line}: ${JSON.stringify(diagnostics)}`);
            const actions = await s.request('textDocument/codeAction', {
                textDocument: { uri }, range: diagnostic.range, context: { diagnostics: [diagnostic], only: ['quickfix'] },
            });
            const quickfix = (actions || []).find((a) => a.kind === 'quickfix');
            if (!quickfix)
                return t.skip(`the server offers no quick fix for ${diagnostic.code} yet`);
            assert.deepEqual(quickfix.diagnostics, [diagnostic]);
            assert.equal(quickfix.command, undefined, 'the edit itself, not a command');
            const edits = quickfix.edit.changes
                ? quickfix.edit.changes[uri]
                : quickfix.edit.documentChanges.find((c) => c.textDocument.uri === uri).edits;
            const fixed = TextDocument.applyEdits(TextDocument.create(uri, 'xml', 1, text), edits);
            assert.equal(fixed, fix.fixed);
            const after = await s.change(uri, 2, [{ text: fixed }]);
            assert.ok(!after.diagnostics.some((d) => d.code === diagnostic.code && d.range.start.line === fix.line));
            assert.deepEqual(published(after.diagnostics), checkReports(fixed, 'utf-16'));
            assert.equal((await s.close()).code, 0);
        });
    }

    it('formatting gives export\'s bytes for a document that loses nothing', async (t) => {
        const loose = clean.replace(/\n\s+/g, '\n').replace('index="1" name', 'index="1"   name');
        const s = await openWith(t, 'documentFormattingProvider', loose);
        if (!s)
            return;
        const edits = await s.request('textDocument/formatting', {
            textDocument: { uri }, options: { tabSize: 4, insertSpaces: true },
        });
        const formatted = TextDocument.applyEdits(TextDocument.create(uri, 'xml', 1, loose), edits);
        const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'chtypes-lsp-'));
        t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
        fs.writeFileSync(path.join(dir, 'd.xml'), loose);
        const exported = runChtypes(['--file', path.join(dir, 'd.xml'), 'export']);
        assert.equal(exported.status, 0, exported.stderr);
        assert.equal(formatted, exported.stdout);
        // The faulty document would lose what it says: no edit.
        await s.change(uri, 2, [{ text: faulty }]);
        const none = await s.request('textDocument/formatting', {
            textDocument: { uri }, options: { tabSize: 4, insertSpaces: true },
        });
        assert.ok(none === null || none.length === 0, JSON.stringify(none));
        // ...and says why.
        assert.equal(s.messages.length, 1, JSON.stringify(s.messages));
        assert.match(s.messages[0].message, /\S/);
        assert.equal((await s.close()).code, 0);
    });
});
