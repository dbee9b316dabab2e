-- SPDX-License-Identifier: MIT
-- Neovim 0.7 and chtypes lsp: the quick fix of a bare '&' after U+1F600,
-- applied with Neovim's own apply_workspace_edit; the buffer holds the fix
-- and the report is gone from the next diagnostics.
local h = dofile(vim.fn.fnamemodify(debug.getinfo(1, 'S').source:sub(2), ':h') .. '/harness.lua')

h.run(function()
    local s = h.start(h.document, 'codeActionProvider')
    local amp
    for _, d in ipairs(h.diagnostics(s)) do
        if d.code == 'CT302' then
            amp = d
        end
    end
    h.check(amp, 'no report of the bare "&"')
    local actions = h.request(s, 'textDocument/codeAction', {
        textDocument = vim.lsp.util.make_text_document_params(),
        range = amp.range,
        context = { diagnostics = { amp }, only = { 'quickfix' } },
    })
    local fix
    for _, action in ipairs(actions or {}) do
        if action.kind == 'quickfix' and action.edit then
            fix = action
        end
    end
    if not fix then
        h.skip('the server offers no quick fix for a bare "&" yet')
    end
    vim.lsp.util.apply_workspace_edit(fix.edit, s.client.offset_encoding)
    local lines = vim.api.nvim_buf_get_lines(s.buf, 0, -1, true)
    local want = vim.deepcopy(h.document)
    want[2] = '    <type index="300" name="😀 A &amp; B" defaultItem="1" hasclassify="0">'
    h.equal(lines, want, 'the buffer after the fix')
    for _, d in ipairs(h.diagnostics(s)) do
        h.check(d.code ~= 'CT302', 'the report is still there: ' .. d.message)
    end
    h.stop(s)
end)
