// SPDX-License-Identifier: MIT
#include "lsp/Framing.h"

#include <algorithm>
#include <ostream>
#include <string_view>

namespace chtypes {
namespace lsp {

namespace {

// Folds ASCII letters only, so "content-length" matches "Content-Length" and the process's locale
// has no say.
bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        const char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
        if (x != y)
            return false;
    }
    return true;
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

Frame Fault(std::string why)
{
    return {FrameStatus::Fault, std::move(why)};
}

} // namespace

Frame ReadFrame(std::streambuf& in, std::string& body)
{
    using Traits = std::streambuf::traits_type;
    std::string header;
    // Up to the empty line that ends the header.
    for (;;) {
        // One byte at a time: reading further than the empty line would take bytes of the body,
        // which the loop at the end still has to find in the stream.
        const Traits::int_type c = in.sbumpc();
        if (Traits::eq_int_type(c, Traits::eof())) {
            // An input that ends between two messages is an ordinary end; after even one header
            // byte it is a fault.
            if (header.empty())
                return {FrameStatus::Closed, {}};
            return Fault("the input ended inside a message header");
        }
        header += Traits::to_char_type(c);
        if (header.size() > kMaxHeaderBytes)
            return Fault("a message header is longer than " + std::to_string(kMaxHeaderBytes) + " bytes");
        if (header.size() >= 4 && header.compare(header.size() - 4, 4, "\r\n\r\n") == 0)
            break;
    }

    bool haveLength = false;
    std::size_t length = 0;
    // Leaves off the empty line's CR LF but keeps that of the last header line: "A: 1\r\n\r\n"
    // becomes "A: 1\r\n". Each line in `rest` thus ends in CR LF, so the find below succeeds every
    // time and end + 2 stays within it.
    std::string_view rest(header.data(), header.size() - 2);
    while (!rest.empty()) {
        const std::size_t end = rest.find("\r\n");
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end + 2);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            return Fault("a message header line has no ':'");
        if (!SameName(Trim(line.substr(0, colon)), "Content-Length"))
            continue; // Content-Type and others: the body is UTF-8 JSON whatever they say
        const std::string_view value = Trim(line.substr(colon + 1));
        std::size_t parsed = 0;
        if (value.empty())
            return Fault("Content-Length has no value");
        for (const char c : value) {
            if (c < '0' || c > '9')
                return Fault("Content-Length is not a decimal number");
            // Stops before the product can overflow: `parsed` gets to at most ten times the limit
            // plus nine, 2684354569, which fits even 32 bits. The check after the loop then
            // refuses it.
            if (parsed > kMaxBodyBytes)
                break;
            parsed = parsed * 10 + static_cast<std::size_t>(c - '0');
        }
        if (parsed > kMaxBodyBytes)
            return Fault("Content-Length is more than " + std::to_string(kMaxBodyBytes) + " bytes");
        // A length given twice is accepted when both agree.
        if (haveLength && parsed != length)
            return Fault("two different Content-Length headers");
        haveLength = true;
        length = parsed;
    }
    if (!haveLength)
        return Fault("a message header without Content-Length");

    // Grown as the bytes come, so that a length the input does not hold
    // costs no memory of that size.
    body.clear();
    char chunk[64 * 1024];
    while (body.size() < length) {
        // Never asks for more than is left of this body, since what follows in the stream belongs
        // to the next message.
        const std::size_t want = std::min(sizeof chunk, length - body.size());
        const std::streamsize n = in.sgetn(chunk, static_cast<std::streamsize>(want));
        if (n <= 0)
            return Fault("the input ended after " + std::to_string(body.size()) + " of the " + std::to_string(length)
                + " bytes of a message");
        body.append(chunk, static_cast<std::size_t>(n));
    }
    return {FrameStatus::Message, {}};
}

void WriteFrame(std::ostream& out, const std::string& body)
{
    // size() counts bytes, the unit of Content-Length, not characters.
    out << "Content-Length: " << body.size() << "\r\n\r\n";
    out.write(body.data(), static_cast<std::streamsize>(body.size()));
    // The other side waits for the whole message, so nothing may stay behind in the stream's
    // buffer.
    out.flush();
}

} // namespace lsp
} // namespace chtypes
