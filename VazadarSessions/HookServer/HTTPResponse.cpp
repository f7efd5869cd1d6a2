#include "VazadarSessions/HookServer/HTTPResponse.hpp"

#include <charconv>

namespace vazadar {

namespace {
void appendNumber(std::string& out, long long value) {
    char digits[24];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    (void)ec;
    out.append(digits, end);
}
}  // namespace

std::string_view HTTPResponse::reasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 415: return "Unsupported Media Type";
    case 422: return "Unprocessable Content";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    default: return "Error";
    }
}

std::string HTTPResponse::serialized(bool close) const {
    std::string out;
    out.reserve(128 + body.size());
    out += "HTTP/1.1 ";
    appendNumber(out, status);
    out += ' ';
    out += reasonPhrase(status);
    out += "\r\n";
    if (!body.empty()) out += "Content-Type: application/json\r\n";
    out += "Content-Length: ";
    appendNumber(out, static_cast<long long>(body.size()));
    out += "\r\n";
    if (retryAfter) {
        out += "Retry-After: ";
        appendNumber(out, *retryAfter);
        out += "\r\n";
    }
    if (close) out += "Connection: close\r\n";
    out += "\r\n";
    out += body;
    return out;
}

}  // namespace vazadar
