-- SPDX-License-Identifier: MIT
-- Neovim 0.7 and chtypes lsp: completion of attribute names, of 0 and 1
-- for hasclassify, and of the element name for the cursor's level, in a
-- buffer being typed (it does not parse).
local h = dofile(vim.fn.fnamemodify(debug.getinfo(1, 'S').source:sub(2), ':h') .. '/harness.lua')

h.run(function()
    local s = h.start({
        '<ChannelTyps>',
        '    <type index="1" hasclassify="" >',
        '    </type>',
        '    <type index="2" name="b" defaultItem="1" hasclassify="1">',
        '        <',
    }, 'completionProvider')
    local function complete(row, text, offset)
        local result = h.request(s, 'textDocument/completion', h.at(s, row, text, offset))
        local words = {}
        for _, item in ipairs(vim.lsp.util.extract_completion_items(result)) do
            words[item.insertText or item.label] = true
            words[item.label] = true
        end
        return words
    end
    local values = complete(2, 'hasclassify=""', #'hasclassify="')
    h.check(values['0'] and values['1'], 'hasclassify values: ' .. vim.inspect(values))
    local attributes = complete(2, '" >', 2)
    local function offered(words, name)
        for word in pairs(words) do
            if word:sub(1, #name) == name then
                return true
            end
        end
        return false
    end
    h.check(offered(attributes, 'name') and offered(attributes, 'defaultItem'), 'attributes: ' .. vim.inspect(attributes))
    h.check(not offered(attributes, 'index'), 'an attribute the element has: ' .. vim.inspect(attributes))
    local elements = complete(5, '<', 1)
    h.check(offered(elements, 'Group') and not offered(elements, 'child'),
        'elements under a classified type: ' .. vim.inspect(elements))
    h.stop(s)
end)
