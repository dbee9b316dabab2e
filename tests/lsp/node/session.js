// SPDX-License-Identifier: MIT
// Starts `chtypes lsp` as a child process and talks to it through the
// protocol's reference implementation (vscode-jsonrpc and
// vscode-languageserver-protocol), or byte for byte where a test needs
// to send what no client library would.
//
// CHTYPES_COMMAND is a JSON array: the command that runs chtypes (for
// Windows, the Wine runner, its prefix and chtypes.exe).
'use strict';

const assert = require('node:assert/strict');
const { spawn, spawnSync } = require('node:child_process');
const rpc = require('vscode-jsonrpc/node');
const protocol = require('vscode-languageserver-protocol/node');

function chtypesCommand() {
    const text = process.env.CHTYPES_COMMAND;
    if (!text)
        throw new Error('CHTYPES_COMMAND is not set: a JSON array, the command that runs chtypes');
    return JSON.parse(text);
}

// How long one exchange may take before the test fails instead of waiting.
const timeoutMs = Number(process.env.CHTYPES_LSP_TIMEOUT_MS || 20000);

function withTimeout(promise, what) {
    let timer;
    const limit = new Promise((_, reject) => {
        timer = setTimeout(() => reject(new Error(`no ${what} within ${timeoutMs} ms`)), timeoutMs);
    });
    return Promise.race([promise, limit]).finally(() => clearTimeout(timer));
}

// The server as a process: its exit status and everything on its stderr.
function startProcess() {
    const [program, ...args] = chtypesCommand();
    const child = spawn(program, [...args, 'lsp', '--stdio'], { stdio: ['pipe', 'pipe', 'pipe'] });
    const result = { child, stderr: '' };
    child.stderr.setEncoding('utf8');
    child.stderr.on('data', (chunk) => { result.stderr += chunk; });
    // The server may end before it reads all that a test wrote.
    child.stdin.on('error', () => {});
    result.exited = new Promise((resolve, reject) => {
        child.on('error', reject);
        child.on('exit', (code, signal) => resolve({ code, signal }));
    });
    result.exit = () => withTimeout(result.exited, 'exit of the server');
    return result;
}

// A client session: a protocol connection to a fresh server, with the
// diagnostics it publishes kept by document.
class Session {
    constructor() {
        this.process = startProcess();
        this.connection = protocol.createProtocolConnection(
            new rpc.StreamMessageReader(this.process.child.stdout),
            new rpc.StreamMessageWriter(this.process.child.stdin));
        this.diagnostics = [];
        this.waiters = [];
        this.messages = [];
        this.connection.onNotification(protocol.PublishDiagnosticsNotification.type, (params) => {
            this.diagnostics.push(params);
            this.waiters = this.waiters.filter((w) => !w(params));
        });
        this.connection.onNotification(protocol.ShowMessageNotification.type, (params) => {
            this.messages.push(params);
        });
        this.connection.onNotification(protocol.LogMessageNotification.type, () => {});
        this.connection.onError(() => {});
        this.connection.listen();
    }

    request(method, params) {
        return withTimeout(this.connection.sendRequest(method, params), `answer to ${method}`);
    }

    notify(method, params) {
        return this.connection.sendNotification(method, params);
    }

    // initialize and initialized; `general` goes into the client's
    // capabilities (positionEncodings).
    async initialize(general) {
        const capabilities = {
            textDocument: {
                synchronization: { didSave: true },
                publishDiagnostics: { versionSupport: true, relatedInformation: true },
                hover: { contentFormat: ['plaintext', 'markdown'] },
                documentSymbol: { hierarchicalDocumentSymbolSupport: true },
                completion: { completionItem: { snippetSupport: false } },
                codeAction: { codeActionLiteralSupport: { codeActionKind: { valueSet: ['quickfix'] } } },
            },
        };
        if (general)
            capabilities.general = general;
        this.initializeResult = await this.request('initialize', {
            processId: process.pid, rootUri: null, capabilities,
        });
        this.capabilities = this.initializeResult.capabilities;
        await this.notify('initialized', {});
        return this.initializeResult;
    }

    // The diagnostics published for `uri` at `version`: the first set
    // already received or the next to come.
    diagnosticsFor(uri, version) {
        const matches = (p) => p.uri === uri && p.version === version;
        const seen = this.diagnostics.find(matches);
        if (seen)
            return Promise.resolve(seen);
        return withTimeout(new Promise((resolve) => {
            this.waiters.push((p) => {
                if (!matches(p))
                    return false;
                resolve(p);
                return true;
            });
        }), `diagnostics of ${uri} version ${version}`);
    }

    async open(uri, text, version = 1) {
        await this.notify('textDocument/didOpen', {
            textDocument: { uri, languageId: 'xml', version, text },
        });
        return this.diagnosticsFor(uri, version);
    }

    async change(uri, version, contentChanges) {
        await this.notify('textDocument/didChange', { textDocument: { uri, version }, contentChanges });
        return this.diagnosticsFor(uri, version);
    }

    // shutdown and exit; resolves to the server's exit.
    async close() {
        assert.equal(await this.request('shutdown'), null);
        await this.notify('exit');
        const exit = await this.process.exit();
        this.connection.dispose();
        return exit;
    }

    // Ends the process whatever its state (after a failed test).
    kill() {
        this.connection.dispose();
        if (this.process.child.exitCode === null)
            this.process.child.kill('SIGKILL');
    }
}

// A message (or a body's text) with its Content-Length header, as bytes.
function frame(body) {
    const bytes = Buffer.from(typeof body === 'string' ? body : JSON.stringify(body), 'utf8');
    return Buffer.concat([Buffer.from(`Content-Length: ${bytes.length}\r\n\r\n`, 'ascii'), bytes]);
}

// A session that writes raw bytes and reads the server's messages as the
// reference reader frames them.
class RawSession {
    constructor() {
        this.process = startProcess();
        this.received = [];
        this.waiters = [];
        this.reader = new rpc.StreamMessageReader(this.process.child.stdout);
        this.reader.listen((message) => {
            this.received.push(message);
            this.waiters = this.waiters.filter((w) => !w());
        });
    }

    write(bytes) {
        this.process.child.stdin.write(bytes);
    }

    // A body with a correct header.
    send(body) {
        this.write(frame(body));
    }

    endInput() {
        this.process.child.stdin.end();
    }

    // Resolves once `count` messages have arrived.
    receive(count) {
        const ready = () => this.received.length >= count;
        if (ready())
            return Promise.resolve(this.received.slice(0, count));
        return withTimeout(new Promise((resolve) => {
            this.waiters.push(() => {
                if (!ready())
                    return false;
                resolve(this.received.slice(0, count));
                return true;
            });
        }), `${count} messages from the server`);
    }

    kill() {
        this.reader.dispose();
        if (this.process.child.exitCode === null)
            this.process.child.kill('SIGKILL');
    }
}

// chtypes run once with `args` (not as a server): its status and output.
function runChtypes(args) {
    const [program, ...prefix] = chtypesCommand();
    const run = spawnSync(program, [...prefix, ...args], { encoding: 'utf8', timeout: timeoutMs });
    if (run.error)
        throw run.error;
    return run;
}

const initializeMessage = (id) => ({
    jsonrpc: '2.0', id, method: 'initialize', params: { processId: null, rootUri: null, capabilities: {} },
});

module.exports = { Session, RawSession, frame, runChtypes, initializeMessage };
