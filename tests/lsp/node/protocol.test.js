// SPDX-License-Identifier: MIT
// chtypes lsp's base protocol and JSON-RPC layer, as the reference client
// and raw bytes see it: the life cycle and its exit statuses, error codes,
// cancellation and framing faults.
'use strict';

const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const { ResponseError } = require('vscode-jsonrpc/node');
const { Session, RawSession, frame, initializeMessage } = require('./session');

function session(t) {
    const s = new Session();
    t.after(() => s.kill());
    return s;
}

function rawSession(t) {
    const s = new RawSession();
    t.after(() => s.kill());
    return s;
}

async function rejectsWith(promise, code) {
    await assert.rejects(promise, (error) => {
        assert.ok(error instanceof ResponseError, `not a response error: ${error}`);
        assert.equal(error.code, code, error.message);
        return true;
    });
}

describe('life cycle', () => {
    it('initialize names the server and its text sync', async (t) => {
        const s = session(t);
        const result = await s.initialize();
        assert.equal(result.serverInfo.name, 'chtypes');
        assert.equal(typeof result.serverInfo.version, 'string');
        const sync = result.capabilities.textDocumentSync;
        assert.equal(sync.change, 2, 'incremental sync');
        assert.equal(sync.openClose, true);
        assert.ok(sync.save, 'didSave wanted');
        assert.deepEqual(await s.close(), { code: 0, signal: null });
        assert.equal(s.process.stderr, '');
    });

    // exit without shutdown after initialize: essentials.test.js.
    it('exit before initialize ends with status 1', async (t) => {
        const s = rawSession(t);
        s.send({ jsonrpc: '2.0', method: 'exit' });
        assert.deepEqual(await s.process.exit(), { code: 1, signal: null });
        assert.deepEqual(s.received, []);
    });

    it('a request after shutdown is refused, exit then ends with status 0', async (t) => {
        const s = session(t);
        await s.initialize();
        assert.equal(await s.request('shutdown'), null);
        await rejectsWith(s.request('textDocument/documentSymbol', { textDocument: { uri: 'file:///x.xml' } }), -32600);
        await s.notify('exit');
        assert.deepEqual(await s.process.exit(), { code: 0, signal: null });
    });
});

describe('JSON-RPC errors', () => {
    it('a request before initialize gets -32002 and the server goes on', async (t) => {
        const s = session(t);
        await rejectsWith(s.request('shutdown'), -32002);
        await rejectsWith(s.request('textDocument/hover',
            { textDocument: { uri: 'file:///x.xml' }, position: { line: 0, character: 0 } }), -32002);
        await s.initialize();
        assert.equal((await s.close()).code, 0);
    });

    it('an unknown request gets -32601, an unknown notification nothing', async (t) => {
        const s = session(t);
        await s.initialize();
        await s.notify('chtypes/noSuchNotification', { any: 1 });
        await s.notify('$/setTrace', { value: 'off' });
        await rejectsWith(s.request('chtypes/noSuchRequest', {}), -32601);
        // The server still answers in order after both.
        assert.equal((await s.close()).code, 0);
    });

    it('a second initialize is refused', async (t) => {
        const s = session(t);
        await s.initialize();
        await rejectsWith(s.request('initialize', { processId: null, rootUri: null, capabilities: {} }), -32600);
        assert.equal((await s.close()).code, 0);
    });

    // Each row: what is sent, and the one error it must get, with its id.
    const malformed = [
        { name: 'a body that is not JSON', body: '{"jsonrpc": "2.0", "id": 1, "method": ', code: -32700, id: null },
        { name: 'a body cut inside a string', body: '{"jsonrpc": "2.0", "id": 2, "method": "initia', code: -32700, id: null },
        { name: 'initialize with params that are not an object', body: { jsonrpc: '2.0', id: 3, method: 'initialize', params: [1] }, code: -32602, id: 3 },
        { name: 'a message without jsonrpc 2.0', body: { id: 4, method: 'initialize', params: {} }, code: -32600, id: 4 },
        { name: 'a JSON array', body: '[1, 2]', code: -32600, id: null },
    ];
    for (const row of malformed) {
        it(`${row.name} gets ${row.code} and the server goes on`, async (t) => {
            const s = rawSession(t);
            s.send(row.body);
            s.send(initializeMessage(10));
            const [error, initialized] = await s.receive(2);
            assert.equal(error.jsonrpc, '2.0');
            assert.equal(error.id, row.id);
            assert.equal(error.error.code, row.code);
            assert.equal(typeof error.error.message, 'string');
            assert.equal(initialized.id, 10);
            assert.ok(initialized.result.capabilities);
            s.send({ jsonrpc: '2.0', id: 11, method: 'shutdown' });
            s.send({ jsonrpc: '2.0', method: 'exit' });
            assert.equal((await s.process.exit()).code, 0);
        });
    }

    it('invalid params of a document request get -32602', async (t) => {
        const s = session(t);
        await s.initialize();
        if (!s.capabilities.documentSymbolProvider)
            return t.skip('the server offers no documentSymbol yet');
        await rejectsWith(s.request('textDocument/documentSymbol', { textDocument: 42 }), -32602);
        assert.equal((await s.close()).code, 0);
    });
});

describe('cancellation', () => {
    it('$/cancelRequest for a request not yet served answers -32800', async (t) => {
        const s = rawSession(t);
        s.send(initializeMessage(1));
        await s.receive(1);
        s.send({ jsonrpc: '2.0', method: 'initialized', params: {} });
        // The request and its cancellation arrive together: the server
        // sees the cancellation before it serves the request.
        const request = { jsonrpc: '2.0', id: 'slow', method: 'chtypes/noSuchRequest', params: {} };
        const cancel = { jsonrpc: '2.0', method: '$/cancelRequest', params: { id: 'slow' } };
        s.write(Buffer.concat([frame(request), frame(cancel), frame({ jsonrpc: '2.0', id: 2, method: 'shutdown' })]));
        const [, cancelled, shutdown] = await s.receive(3);
        assert.equal(cancelled.id, 'slow');
        assert.equal(cancelled.error.code, -32800);
        assert.deepEqual(shutdown, { jsonrpc: '2.0', id: 2, result: null });
        s.send({ jsonrpc: '2.0', method: 'exit' });
        assert.equal((await s.process.exit()).code, 0);
    });

    it('$/cancelRequest for a request already answered changes nothing', async (t) => {
        const s = session(t);
        await s.initialize();
        await s.notify('$/cancelRequest', { id: 1 });
        await s.notify('$/cancelRequest', { id: 'never sent' });
        assert.equal((await s.close()).code, 0);
    });
});

describe('framing faults', () => {
    const mib = 1024 * 1024;
    // Each row: the bytes sent (the input is then closed unless `keepOpen`);
    // `cut`: the declared length cuts a body that is not JSON (-32700) and
    // the rest fails as a header.
    const faults = [
        { name: 'no Content-Length', bytes: 'Content-Type: application/vscode-jsonrpc; charset=utf-8\r\n\r\n{}' },
        { name: 'a Content-Length that is not a number', bytes: 'Content-Length: twelve\r\n\r\n{}' },
        { name: 'a Content-Length shorter than the body', bytes: 'Content-Length: 2\r\n\r\n{"jsonrpc":"2.0","method":"exit"}', cut: true },
        { name: 'a header line without a colon', bytes: 'Content-Length 2\r\n\r\n{}' },
        { name: 'a header past 8 KiB', bytes: `Content-Length: 2\r\nX-Padding: ${'a'.repeat(9000)}\r\n\r\n{}`, keepOpen: true },
        { name: 'a body past 256 MiB', bytes: `Content-Length: ${256 * mib + 1}\r\n\r\n{`, keepOpen: true },
        { name: 'input closed inside the body', bytes: 'Content-Length: 100\r\n\r\n{"jsonrpc":"2.0",' },
        { name: 'input closed inside the header', bytes: 'Content-Len' },
    ];
    for (const row of faults) {
        it(`${row.name}: one line on stderr, status 1`, async (t) => {
            const s = rawSession(t);
            // A session that works first: the fault ends it, not the start.
            s.send(initializeMessage(1));
            await s.receive(1);
            s.write(Buffer.from(row.bytes, 'latin1'));
            // Faults the server must see without waiting for more input.
            if (!row.keepOpen)
                s.endInput();
            const exit = await s.process.exit();
            assert.deepEqual(exit, { code: 1, signal: null });
            const lines = s.process.stderr.split('\n');
            assert.equal(lines.length, 2, `one line wanted: ${JSON.stringify(s.process.stderr)}`);
            assert.equal(lines[1], '');
            assert.match(lines[0], /\S/);
            if (row.cut) {
                // The reader hands messages on asynchronously: the answer
                // may reach it after the exit does.
                const [, parseError] = await s.receive(2);
                assert.equal(s.received.length, 2);
                assert.equal(parseError.id, null);
                assert.equal(parseError.error.code, -32700);
            } else {
                assert.equal(s.received.length, 1, 'nothing answered after the fault');
            }
        });
    }

    it('headers in any case and a Content-Type are read', async (t) => {
        const s = rawSession(t);
        const body = Buffer.from(JSON.stringify(initializeMessage(1)));
        s.write(Buffer.concat([
            Buffer.from(`content-length: ${body.length}\r\nContent-Type: application/vscode-jsonrpc; charset=utf-8\r\n\r\n`), body]));
        const [answer] = await s.receive(1);
        assert.equal(answer.id, 1);
        s.send({ jsonrpc: '2.0', id: 2, method: 'shutdown' });
        s.send({ jsonrpc: '2.0', method: 'exit' });
        assert.equal((await s.process.exit()).code, 0);
    });

    it('a message written in pieces of 7 bytes is read whole', async (t) => {
        const s = rawSession(t);
        const bytes = frame(initializeMessage(1));
        for (let i = 0; i < bytes.length; i += 7)
            s.write(bytes.subarray(i, i + 7));
        const [answer] = await s.receive(1);
        assert.equal(answer.id, 1);
        s.send({ jsonrpc: '2.0', id: 2, method: 'shutdown' });
        s.send({ jsonrpc: '2.0', method: 'exit' });
        assert.equal((await s.process.exit()).code, 0);
    });
});
