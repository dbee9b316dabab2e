// SPDX-License-Identifier: MIT
// The few exchanges every build of chtypes lsp must get right, the first
// to look at when a build fails: initialize and the encoding it chooses,
// diagnostics on a line with a character outside the BMP, an incremental
// change, the exit statuses. The document has CRLF line ends and a body
// has CR LF between its tokens: a stream that adds or drops a CR breaks
// Content-Length or moves a column.
'use strict';

const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const { Session, RawSession, initializeMessage } = require('./session');
const { checkReports, published, toUnits } = require('./reports');

const uri = 'file:///channel/crlf.xml';
const lines = [
    '<ChannelTyps>',
    '    <type index="2" name="音乐" defaultItem="201" hasclassify="0">',
    '        <child id="201" name="😀 rock & roll"/>',
    '    </type>',
    '</ChannelTyps>',
    '',
];
const text = lines.join('\r\n');

describe('essentials', () => {
    for (const encoding of ['utf-16', 'utf-8']) {
        it(`a report after U+1F600 in ${encoding}, fixed by an incremental change`, async (t) => {
            const s = new Session();
            t.after(() => s.kill());
            const result = await s.initialize(encoding === 'utf-16' ? undefined : { positionEncodings: [encoding] });
            assert.equal(result.capabilities.positionEncoding || 'utf-16', encoding);
            const opened = await s.open(uri, text, 1);
            assert.equal(opened.version, 1);
            assert.deepEqual(published(opened.diagnostics), checkReports(text, encoding));
            const [report] = opened.diagnostics;
            assert.equal(opened.diagnostics.length, 1);
            assert.equal(report.code, 'CT302');
            assert.equal(report.source, 'chtypes');
            const codePoints = Array.from(lines[2]).findIndex((c) => c === '&');
            assert.deepEqual(report.range.start, { line: 2, character: toUnits(lines[2], codePoints, encoding) });
            // "&" becomes "&amp;": the report goes.
            const at = report.range.start;
            const end = { line: 2, character: at.character + 1 };
            const changed = await s.change(uri, 2, [{ range: { start: at, end }, text: '&amp;' }]);
            assert.deepEqual(changed, { uri, version: 2, diagnostics: [] });
            assert.deepEqual(await s.close(), { code: 0, signal: null });
        });
    }

    // A stream in text mode would drop the CRs, so the declared length would
    // take bytes of the next message.
    it('a body with CR LF between its tokens is read by its length', async (t) => {
        const s = new RawSession();
        t.after(() => s.kill());
        s.send(JSON.stringify(initializeMessage(1), null, 1).replace(/\n/g, '\r\n'));
        s.send({ jsonrpc: '2.0', id: 2, method: 'shutdown' });
        const [initialized, shutdown] = await s.receive(2);
        assert.equal(initialized.id, 1);
        assert.ok(initialized.result.capabilities);
        assert.deepEqual(shutdown, { jsonrpc: '2.0', id: 2, result: null });
        s.send({ jsonrpc: '2.0', method: 'exit' });
        assert.deepEqual(await s.process.exit(), { code: 0, signal: null });
    });

    it('exit without shutdown ends with status 1', async (t) => {
        const s = new Session();
        t.after(() => s.kill());
        await s.initialize();
        await s.notify('exit');
        assert.deepEqual(await s.process.exit(), { code: 1, signal: null });
    });
});
