-- SPDX-License-Identifier: MIT
-- Neovim 0.7 and chtypes lsp: hover tells what the loader reads of the value
-- or the element under the cursor.
local h = dofile(vim.fn.fnamemodify(debug.getinfo(1, 'S').source:sub(2), ':h') .. '/harness.lua')

h.run(function()
    local s = h.start(h.document, 'hoverProvider')
    local function hover(row, text, offset)
        local result = h.request(s, 'textDocument/hover', h.at(s, row, text, offset))
        h.check(result and result.contents, 'no hover at ' .. text)
        return table.concat(vim.lsp.util.convert_input_to_markdown_lines(result.contents), '\n')
    end
    -- Each row: where the cursor is, and what the hover must say.
    local cases = {
        { 2, '300', 1, '%f[%d]44%f[%D]' },
        { 4, '3000000000', 2, '2147483647' },
        { 3, 'tpye', 1, 'not read' },
        { 2, '<type', 2, '[Mm]ain type' },
        { 3, '<child', 2, '[Ss]ub%-type' },
    }
    for _, c in ipairs(cases) do
        local text = hover(c[1], c[2], c[3])
        h.check(text:find(c[4]), string.format('hover on %s: %q lacks %s', c[2], text, c[4]))
    end
    h.stop(s)
end)
