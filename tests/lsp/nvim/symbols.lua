-- SPDX-License-Identifier: MIT
-- Neovim 0.7 and chtypes lsp: the outline of the catalogue as the loader
-- builds it, turned into Neovim's item list by its own conversion.
local h = dofile(vim.fn.fnamemodify(debug.getinfo(1, 'S').source:sub(2), ':h') .. '/harness.lua')

h.run(function()
    local s = h.start({
        '<ChannelTyps>',
        '    <type index="1" name="游戏" defaultItem="101" hasclassify="1">',
        '        <Group name="😀 角色">',
        '            <child id="101" name="云岭"/>',
        '        </Group>',
        '    </type>',
        '    <type index="2" name="音乐" defaultItem="201" hasclassify="0">',
        '        <chlid id="200" name="skipped"/>',
        '        <child id="201" name="流行"/>',
        '    </type>',
        '</ChannelTyps>',
    }, 'documentSymbolProvider')
    local result = h.request(s, 'textDocument/documentSymbol', { textDocument = vim.lsp.util.make_text_document_params() })
    local items = vim.lsp.util.symbols_to_items(result, s.buf)
    local outline = {}
    for _, item in ipairs(items) do
        local name = item.text:match('^%[%a+%] (.*)$') or item.text
        table.insert(outline, string.format('%d:%d %s', item.lnum, item.col, name))
    end
    local names = table.concat(outline, '\n')
    -- Each element in the outline at the line and byte column (1-based) of
    -- its element's name; the <chlid> before the first <child> is not read.
    for _, want in ipairs({ '2:6 游戏', '3:10 😀 角色', '4:14 云岭', '7:6 音乐', '9:10 流行' }) do
        local row, col, name = want:match('^(%d+):(%d+) (.*)$')
        h.check(names:find(row .. ':' .. col .. ' [^\n]*' .. vim.pesc(name)), 'no ' .. want .. ' in\n' .. names)
    end
    h.check(not names:find('skipped', 1, true), 'a skipped element is in the outline:\n' .. names)
    h.equal(#items, 5, 'outline items')
    h.stop(s)
end)
