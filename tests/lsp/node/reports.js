// SPDX-License-Identifier: MIT
// What a client must be told of a text: `chtypes check --format sarif` of
// the same bytes, its positions converted from SARIF's code points to the
// negotiated unit.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { runChtypes } = require('./session');

// A position in code points (SARIF's columns) as `encoding` counts it.
function toUnits(lineText, codePoints, encoding) {
    const prefix = Array.from(lineText).slice(0, codePoints).join('');
    if (encoding === 'utf-8')
        return Buffer.byteLength(prefix, 'utf8');
    if (encoding === 'utf-32')
        return codePoints;
    return prefix.length;
}

// What `chtypes check --format sarif` reports of `text`, as the
// diagnostics a client must get in `encoding`.
function checkReports(text, encoding) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'chtypes-lsp-'));
    try {
        const file = path.join(dir, 'document.xml');
        fs.writeFileSync(file, text);
        const run = runChtypes(['check', '--format', 'sarif', file]);
        assert.ok(run.status === 0 || run.status === 1, `check failed: ${run.stderr}`);
        const lines = text.split('\n');
        const severity = { error: 1, warning: 2, note: 3 };
        return JSON.parse(run.stdout).runs[0].results.map((r) => {
            const region = r.locations[0].physicalLocation.region;
            const line = region.startLine - 1;
            return {
                code: r.ruleId,
                severity: severity[r.level],
                message: r.message.text,
                start: { line, character: toUnits(lines[line], region.startColumn - 1, encoding) },
            };
        });
    } finally {
        fs.rmSync(dir, { recursive: true, force: true });
    }
}

function published(diagnostics) {
    return diagnostics.map((d) => ({ code: d.code, severity: d.severity, message: d.message, start: d.range.start }));
}

module.exports = { toUnits, checkReports, published };
