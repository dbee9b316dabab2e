-- SPDX-License-Identifier: MIT
-- Neovim 0.7 and chtypes lsp: check's reports as diagnostics at the right
-- byte columns after U+1F600 (Neovim converts from UTF-16), then edits
-- made in the buffer reach the server as incremental changes.
local h = dofile(vim.fn.fnamemodify(debug.getinfo(1, 'S').source:sub(2), ':h') .. '/harness.lua')

h.run(function()
    local s = h.start(h.document)
    h.equal(s.client.offset_encoding, 'utf-16', 'the encoding Neovim 0.7 assumes')

    -- Each report with the byte column of what it is about.
    local function reports()
        h.diagnostics(s)
        local found = {}
        for _, d in ipairs(vim.diagnostic.get(s.buf)) do
            table.insert(found, string.format('%d:%d %s', d.lnum + 1, d.col, d.code))
            h.equal(d.source, 'chtypes', 'source')
            h.equal(d.severity, vim.diagnostic.severity.WARN, 'severity of ' .. d.code)
        end
        table.sort(found)
        return found
    end
    local function col(row, text)
        local line = vim.api.nvim_buf_get_lines(s.buf, row - 1, row, true)[1]
        return assert(line:find(text, 1, true), text) - 1
    end
    local function report(row, text, code)
        return string.format('%d:%d %s', row, col(row, text), code)
    end
    local function sorted(list)
        table.sort(list)
        return list
    end

    h.equal(reports(), sorted({
        report(2, 'index=', 'CT404'), report(2, '&', 'CT302'),
        report(3, 'tpye', 'CT301'), report(4, 'id=', 'CT402'),
    }), 'reports of the opened buffer')

    -- "&" becomes "and", after the U+1F600 of line 2: its report goes.
    local amp = col(2, '&')
    vim.api.nvim_buf_set_text(s.buf, 1, amp, 1, amp + 1, { 'and' })
    h.equal(reports(), sorted({
        report(2, 'index=', 'CT404'), report(3, 'tpye', 'CT301'), report(4, 'id=', 'CT402'),
    }), 'reports after the first edit')

    -- A bare "&" typed after the two U+1F600 of line 3 is reported where it is.
    local name = col(3, '😀😀') + #'😀😀'
    vim.api.nvim_buf_set_text(s.buf, 2, name, 2, name, { '&' })
    h.equal(reports(), sorted({
        report(2, 'index=', 'CT404'), report(3, '&', 'CT302'), report(3, 'tpye', 'CT301'),
        report(4, 'id=', 'CT402'),
    }), 'reports after the second edit')

    -- A line joined and a line removed: the buffer's text stays the server's.
    vim.api.nvim_buf_set_lines(s.buf, 3, 4, true, {})
    vim.api.nvim_buf_set_text(s.buf, 2, name, 2, name + 1, {})
    h.equal(reports(), sorted({ report(2, 'index=', 'CT404'), report(3, 'tpye', 'CT301') }),
        'reports after removing the line and the "&"')

    h.stop(s)
end)
