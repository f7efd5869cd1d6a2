#include "VazadarSessions/HookServer/HTTPRequestParser.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vazadar {

namespace {

// One byte per character: bytes 0x80-0xFF become the code point with the same value.
std::string latin1ToUTF8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// Tab and the space separators of ISO-8859-1 (space and no-break space).
bool isLatin1Blank(unsigned char c) { return c == ' ' || c == '\t' || c == 0xA0; }

std::string_view trimLatin1(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && isLatin1Blank(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && isLatin1Blank(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// Lower-cases ASCII and the ISO-8859-1 capitals (U+00C0-U+00DE except U+00D7).
std::string lowerLatin1(std::string_view s) {
    std::string out(s);
    for (char& ch : out) {
        auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) ch = static_cast<char>(c + 0x20);
    }
    return out;
}

std::vector<std::string_view> splitKeepingEmpty(std::string_view s, std::string_view sep) {
    std::vector<std::string_view> out;
    size_t start = 0;
    while (true) {
        size_t at = s.find(sep, start);
        if (at == std::string_view::npos) {
            out.push_back(s.substr(start));
            return out;
        }
        out.push_back(s.substr(start, at - start));
        start = at + sep.size();
    }
}

// Optional sign, then decimal digits only, within the signed 64-bit range.
std::optional<int64_t> parseDecimal(std::string_view s) {
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return std::nullopt;
    uint64_t value = 0;
    const uint64_t limit = negative ? (uint64_t{1} << 63) : static_cast<uint64_t>(INT64_MAX);
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        uint64_t digit = static_cast<uint64_t>(c - '0');
        if (value > (limit - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    if (negative) return value == (uint64_t{1} << 63) ? INT64_MIN : -static_cast<int64_t>(value);
    return static_cast<int64_t>(value);
}

HTTPRequestParser::HeadScan headFailure(int status, std::string reason) {
    HTTPRequestParser::HeadScan scan;
    scan.kind = HTTPRequestParser::HeadScan::Kind::failure;
    scan.status = status;
    scan.reason = std::move(reason);
    return scan;
}

HTTPRequestParser::ChunkedStep chunkFailure(int status, std::string reason) {
    HTTPRequestParser::ChunkedStep step;
    step.kind = HTTPRequestParser::ChunkedStep::Kind::failure;
    step.status = status;
    step.reason = std::move(reason);
    return step;
}

// First offset p in [from, last] where buffer[p..p+needle) == needle, or npos.
size_t findFrom(std::string_view buffer, std::string_view needle, size_t from, size_t last) {
    if (buffer.size() < needle.size() || from > last) return std::string_view::npos;
    last = std::min(last, buffer.size() - needle.size());
    if (from > last) return std::string_view::npos;
    size_t at = buffer.substr(0, last + needle.size()).find(needle, from);
    return at;
}

}  // namespace

HTTPRequestParser::HeadScan HTTPRequestParser::scanHead(std::string_view buffer, size_t from) {
    const size_t count = buffer.size();
    size_t match = std::string_view::npos;
    if (count >= 4) match = findFrom(buffer, "\r\n\r\n", from, std::min(maxBlankLineStart, count - 4));
    if (match == std::string_view::npos) {
        if (count <= maxHeadWithoutBlankLine) {
            HeadScan scan;
            scan.kind = HeadScan::Kind::needMore;
            scan.nextScanFrom = count >= 3 ? count - 3 : 0;
            return scan;
        }
        return headFailure(431, "headers too large");
    }

    std::string_view text = buffer.substr(0, match);
    Head head;
    head.bodyStart = match + 4;

    auto lines = splitKeepingEmpty(text, "\r\n");
    auto pieces = splitKeepingEmpty(lines[0], " ");
    if (pieces.size() != 3 || pieces[0].empty() || pieces[1].empty() || pieces[1][0] != '/')
        return headFailure(400, "bad request line");
    if (pieces[2] != "HTTP/1.1" && pieces[2] != "HTTP/1.0") return headFailure(505, "unsupported version");
    head.method = latin1ToUTF8(pieces[0]);
    head.version = std::string(pieces[2]);

    std::optional<std::string> rawContentLength;
    for (size_t i = 1; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        if (line.empty()) continue;
        size_t colon = line.find(':');
        if (colon == std::string_view::npos) return headFailure(400, "bad header line");
        std::string_view rawName = trimLatin1(line.substr(0, colon));
        if (rawName.empty()) return headFailure(400, "empty header name");
        std::string name = latin1ToUTF8(lowerLatin1(rawName));
        std::string value = latin1ToUTF8(trimLatin1(line.substr(colon + 1)));
        auto existing = head.headers.find(name);
        if (existing == head.headers.end()) {
            head.headers.emplace(std::move(name), std::move(value));
        } else if (name == "content-length") {
            if (existing->second != value) return headFailure(400, "conflicting content-length");
        } else {
            existing->second += ", ";
            existing->second += value;
        }
    }

    std::string connection;
    if (auto it = head.headers.find("connection"); it != head.headers.end()) connection = lowerLatin1(it->second);
    if (head.version == "HTTP/1.1")
        head.keepAlive = connection.find("close") == std::string::npos;
    else
        head.keepAlive = connection.find("keep-alive") != std::string::npos;

    std::string target = latin1ToUTF8(pieces[1]);
    if (size_t q = target.find('?'); q != std::string::npos) {
        head.path = target.substr(0, q);
        head.query = target.substr(q + 1);
    } else {
        head.path = std::move(target);
    }

    if (auto te = head.headers.find("transfer-encoding"); te != head.headers.end()) {
        if (lowerLatin1(te->second) != "chunked") return headFailure(501, "unsupported transfer-encoding");
        head.chunked = true;
        head.length = 0;
    } else if (auto cl = head.headers.find("content-length"); cl != head.headers.end()) {
        auto value = parseDecimal(cl->second);
        if (!value || *value < 0) return headFailure(400, "bad content-length");
        if (static_cast<uint64_t>(*value) > maxBody) return headFailure(413, "body too large");
        head.length = static_cast<size_t>(*value);
    }

    HeadScan scan;
    scan.kind = HeadScan::Kind::head;
    scan.head = std::move(head);
    return scan;
}

std::optional<size_t> HTTPRequestParser::chunkSize(std::string_view line) {
    if (size_t semi = line.find(';'); semi != std::string_view::npos) line = line.substr(0, semi);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    if (line.empty() || line.size() > maxChunkSizeDigits) return std::nullopt;
    size_t value = 0;
    for (char c : line) {
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return std::nullopt;
        value = value * 16 + static_cast<size_t>(digit);
    }
    return value;
}

HTTPRequestParser::ChunkedStep HTTPRequestParser::decodeChunked(std::string_view buffer, size_t bodyStart,
                                                                 HTTPParseProgress& progress) {
    const size_t count = buffer.size();
    auto tooFar = [&] { return progress.chunkPos - bodyStart > maxChunkedWire; };
    ChunkedStep needMore;
    while (true) {
        if (tooFar()) return chunkFailure(413, "body too large");
        if (!progress.trailerStart) {
            size_t pos = progress.chunkPos;
            size_t cr = std::string_view::npos;
            if (count >= 2) cr = findFrom(buffer, "\r\n", pos, std::min(pos + maxChunkSizeLine, count - 2));
            if (cr == std::string_view::npos) {
                if (count > pos && count - pos > maxChunkSizeLine) return chunkFailure(400, "bad chunk size line");
                return needMore;
            }
            auto size = chunkSize(buffer.substr(pos, cr - pos));
            if (!size) return chunkFailure(400, "bad chunk size");
            size_t dataStart = cr + 2;
            if (*size > 0) {
                if (progress.chunkBody.size() + *size > maxBody) return chunkFailure(413, "body too large");
                if (count < dataStart + *size + 2) return needMore;
                if (buffer[dataStart + *size] != '\r' || buffer[dataStart + *size + 1] != '\n')
                    return chunkFailure(400, "bad chunk terminator");
                progress.chunkBody.append(buffer.substr(dataStart, *size));
                progress.chunkPos = dataStart + *size + 2;
            } else {
                progress.chunkPos = dataStart;
                progress.trailerStart = dataStart;
            }
        } else {
            size_t used = progress.chunkPos - *progress.trailerStart;
            if (used >= maxTrailers) return chunkFailure(431, "trailers too large");
            size_t budget = maxTrailers - used;
            size_t pos = progress.chunkPos;
            size_t cr = std::string_view::npos;
            if (count >= 2) cr = findFrom(buffer, "\r\n", pos, std::min(pos + budget, count - 2));
            if (cr == std::string_view::npos) {
                if (count > pos && count - pos > budget) return chunkFailure(431, "trailers too large");
                return needMore;
            }
            progress.chunkPos = cr + 2;
            if (cr == pos) {
                if (tooFar()) return chunkFailure(413, "body too large");
                ChunkedStep done;
                done.kind = ChunkedStep::Kind::done;
                done.body = std::move(progress.chunkBody);
                progress.chunkBody.clear();
                done.consumed = progress.chunkPos;
                return done;
            }
        }
    }
}

HTTPParseResult HTTPRequestParser::parse(std::string_view buffer, HTTPParseProgress& progress) {
    if (!progress.head) {
        auto scan = scanHead(buffer, progress.headScanFrom);
        switch (scan.kind) {
        case HeadScan::Kind::needMore:
            progress.headScanFrom = scan.nextScanFrom;
            return HTTPParseResult::needMore();
        case HeadScan::Kind::failure:
            return HTTPParseResult::failure(scan.status, std::move(scan.reason));
        case HeadScan::Kind::head:
            progress.chunkPos = scan.head.bodyStart;
            progress.head = std::move(scan.head);
            break;
        }
    }
    const Head& head = *progress.head;
    auto makeRequest = [&](std::string body) {
        HTTPRequest request;
        request.method = head.method;
        request.path = head.path;
        request.version = head.version;
        request.headers = head.headers;
        request.body = std::move(body);
        request.keepAlive = head.keepAlive;
        request.query = head.query;
        return request;
    };
    if (!head.chunked) {
        if (buffer.size() < head.bodyStart || buffer.size() - head.bodyStart < head.length) return HTTPParseResult::needMore();
        return HTTPParseResult::makeRequest(makeRequest(std::string(buffer.substr(head.bodyStart, head.length))),
                                            head.bodyStart + head.length);
    }
    auto step = decodeChunked(buffer, head.bodyStart, progress);
    switch (step.kind) {
    case ChunkedStep::Kind::failure:
        return HTTPParseResult::failure(step.status, std::move(step.reason));
    case ChunkedStep::Kind::done:
        return HTTPParseResult::makeRequest(makeRequest(std::move(step.body)), step.consumed);
    case ChunkedStep::Kind::needMore:
        break;
    }
    if (buffer.size() > head.bodyStart && buffer.size() - head.bodyStart > maxChunkedWire)
        return HTTPParseResult::failure(413, "body too large");
    return HTTPParseResult::needMore();
}

}  // namespace vazadar
