-- SPDX-License-Identifier: MIT
-- What the Neovim scripts share: a watchdog, the run under xpcall, starting
-- chtypes lsp on a buffer with Neovim 0.7's own client, and waiting for the
-- diagnostics of the buffer's current version.
--
-- CHTYPES_EXE names the chtypes to start. A script ends nvim itself: status
-- 0 when every check held, 1 on the first that failed, 77 when the server
-- does not offer what the script tests, 3 when the watchdog fires.
local M = {}

local timeout_ms = tonumber(os.getenv('CHTYPES_LSP_TIMEOUT_MS') or '') or 20000

local function quit(status)
    io.stdout:flush()
    io.stderr:flush()
    vim.cmd('cquit ' .. status)
end

-- Runs `body` under xpcall, ending nvim with its status: an uncaught error
-- would otherwise leave nvim waiting for input.
function M.run(body)
    -- The watchdog: an exchange that never finishes fails the run.
    vim.defer_fn(function()
        io.stderr:write('watchdog: the script did not finish within ' .. 2 * timeout_ms .. ' ms\n')
        quit(3)
    end, 2 * timeout_ms)
    local ok, err = xpcall(body, debug.traceback)
    if not ok then
        if type(err) == 'string' and err:match('^SKIP: ') then
            io.stdout:write(err:match('^(SKIP: [^\n]*)') .. '\n')
            quit(77)
        end
        io.stderr:write('FAILED: ' .. tostring(err) .. '\n')
        quit(1)
    end
    io.stdout:write('PASSED\n')
    vim.cmd('qall!')
end

function M.skip(reason)
    error('SKIP: ' .. reason, 0)
end

function M.equal(actual, expected, what)
    if not vim.deep_equal(actual, expected) then
        error(string.format('%s: got %s, wanted %s', what, vim.inspect(actual), vim.inspect(expected)), 2)
    end
end

function M.check(condition, what)
    if not condition then
        error(what, 2)
    end
end

-- Opens `lines` as a file's buffer and attaches chtypes lsp to it. Returns
-- the session: buf, client, and the diagnostics received by version. With
-- `needs`, a server capability the script tests: skips the script when the
-- server does not offer it, else waits for the first diagnostics.
function M.start(lines, needs)
    local exe = assert(os.getenv('CHTYPES_EXE'), 'CHTYPES_EXE is not set')
    local dir = vim.fn.tempname()
    vim.fn.mkdir(dir, 'p')
    local file = dir .. '/channeltype.xml'
    vim.fn.writefile(lines, file, 'b')
    vim.cmd('edit ' .. vim.fn.fnameescape(file))
    local session = { buf = vim.api.nvim_get_current_buf(), published = {}, file = file }
    session.id = vim.lsp.start_client({
        name = 'chtypes',
        cmd = { exe, 'lsp', '--stdio' },
        root_dir = dir,
        -- Neovim 0.7 otherwise holds each change back for 150 ms.
        flags = { debounce_text_changes = 0 },
        handlers = {
            ['textDocument/publishDiagnostics'] = function(err, result, ctx, config)
                session.published[result.version or -1] = result
                vim.lsp.diagnostic.on_publish_diagnostics(err, result, ctx, config)
            end,
        },
        on_exit = function(code, signal)
            session.exit = { code = code, signal = signal }
        end,
    })
    M.check(session.id, 'the client did not start')
    vim.lsp.buf_attach_client(session.buf, session.id)
    M.check(vim.wait(timeout_ms, function()
        local client = vim.lsp.get_client_by_id(session.id)
        return client and client.initialized
    end, 10), 'the server did not initialize')
    session.client = vim.lsp.get_client_by_id(session.id)
    if needs then
        if not session.client.server_capabilities[needs] then
            M.skip('the server offers no ' .. needs .. ' yet')
        end
        M.diagnostics(session)
    end
    return session
end

-- The diagnostics (LSP's own) published for the buffer's current version.
function M.diagnostics(session)
    local version = vim.lsp.util.buf_versions[session.buf]
    M.check(vim.wait(timeout_ms, function()
        return session.published[version] ~= nil
    end, 10), 'no diagnostics for version ' .. tostring(version))
    return session.published[version].diagnostics
end

-- One request on the buffer; its result.
function M.request(session, method, params)
    local response, err = session.client.request_sync(method, params, timeout_ms, session.buf)
    M.check(response, method .. ': ' .. tostring(err))
    M.check(not response.err, method .. ': ' .. vim.inspect(response.err))
    return response.result
end

-- Position parameters for the cursor at 1-based `row` on the first byte of
-- `text` (plus `offset` bytes) in that line.
function M.at(session, row, text, offset)
    local line = vim.api.nvim_buf_get_lines(session.buf, row - 1, row, true)[1]
    local col = assert(line:find(text, 1, true), text .. ' not on line ' .. row) - 1 + (offset or 0)
    vim.api.nvim_win_set_cursor(0, { row, col })
    return vim.lsp.util.make_position_params(0, session.client.offset_encoding)
end

-- Stops the client (shutdown, exit) and checks the server's exit status.
function M.stop(session)
    vim.lsp.stop_client(session.id)
    M.check(vim.wait(timeout_ms, function()
        return session.exit ~= nil
    end, 10), 'the server did not exit')
    M.equal(session.exit, { code = 0, signal = 0 }, 'exit after shutdown')
end

-- The document both scripts edit. The U+1F600 before each report on its
-- line is two UTF-16 units and four bytes: a column in the wrong unit is off.
M.document = {
    '<ChannelTyps>',
    '    <type index="300" name="😀 A & B" defaultItem="1" hasclassify="0">',
    '        <child id="1" name="😀😀" tpye="x"/>',
    '        <child id="3000000000" name="b"/>',
    '    </type>',
    '</ChannelTyps>',
}

return M
