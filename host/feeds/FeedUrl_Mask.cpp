#include <algorithm>

#include "host/feeds/FeedUrl_Parts.hpp"

namespace vigil {
namespace {

constexpr std::string_view kMask = "***";

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

/// Whether an argument's name says that its value is nobody's business.
bool namesASecret(std::string_view name) {
    if (!name.starts_with("-")) return false;
    return name == "-P" || name == "-pw" || contains(name, "pass") || contains(name, "secret") ||
           contains(name, "token") || contains(name, "apikey") || contains(name, "api-key");
}

/// "http://me:word@host/" without the word.
std::string maskedAddress(const std::string& word) {
    const auto mark = word.find("://");
    if (mark == std::string::npos) return word;
    const auto end = std::min(word.find('/', mark + 3), word.size());
    const auto at = word.rfind('@', end);
    const auto colon = word.find(':', mark + 3);
    if (at == std::string::npos || colon == std::string::npos || colon > at || at < mark) return word;
    return word.substr(0, colon + 1) + std::string(kMask) + word.substr(at);
}

std::vector<std::string> maskedWords(const std::vector<std::string>& words) {
    std::vector<std::string> masked;
    bool hide = false;
    for (const std::string& given : words) {
        const std::string word = hide ? std::string(kMask) : maskedAddress(given);
        const auto equals = word.find('=');
        if (equals != std::string::npos && namesASecret(word.substr(0, equals)))
            masked.push_back(word.substr(0, equals + 1) + std::string(kMask));
        else
            masked.push_back(word);
        hide = !hide && equals == std::string::npos && namesASecret(word);
    }
    return masked;
}

std::string quotedWord(const std::string& word) {
    constexpr std::string_view kPlain = "-_./:=,+@%{}[]*?#~!^";
    const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [kPlain](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               kPlain.find(c) != std::string_view::npos;
    });
    if (plain && word.front() != '[') return word;
    std::string quoted = "'";
    for (const char c : word)
        quoted += c == '\'' ? "'\\''" : std::string(1, c);
    return quoted + "'";
}

std::string maskedExec(const FeedUrl& url) {
    const auto masked = maskedWords(url.words);
    if (masked == url.words) return url.written;
    // The options in brackets hold nothing secret and stay as they were written.
    const auto open = url.written.find_first_not_of(' ', std::string_view("exec:").size());
    std::string text = "exec:";
    if (open != std::string::npos && url.written[open] == '[')
        text += url.written.substr(open, url.written.find(']') - open + 1);
    for (const std::string& word : masked)
        text += (text == "exec:" ? "" : " ") + quotedWord(word);
    return text;
}

/// Of a long identity its owner may know both ends again; what is between them is what counts.
std::string maskedIdentityText(std::string_view identity) {
    constexpr std::size_t kLongEnough = 20;
    constexpr std::size_t kShown = 4;
    // What was masked before stays as it is, so that masking twice is masking once.
    if (identity.size() == 2 * kShown + kMask.size() && identity.substr(kShown, kMask.size()) == kMask)
        return std::string(identity);
    if (identity.size() < kLongEnough || identity.find('%') != std::string_view::npos)
        return std::string(kMask);
    return std::string(identity.substr(0, kShown)) + std::string(kMask) +
           std::string(identity.substr(identity.size() - kShown));
}

std::string maskedUpload(const FeedUrl& url) {
    std::string text = url.written.substr(0, url.written.find('?'));
    std::string_view rest = url.written;
    rest.remove_prefix(text.size());
    while (!rest.empty()) {
        const std::string_view piece = rest.substr(0, std::min(rest.find('&', 1), rest.size()));
        rest.remove_prefix(piece.size());
        text += piece.substr(1).starts_with("id=")
                    ? std::string(piece.substr(0, 4)) + maskedIdentityText(piece.substr(4))
                    : std::string(piece);
    }
    return text;
}

}  // namespace

std::string FeedUrl::masked() const {
    if (kind == Kind::Exec) return maskedExec(*this);
    if (kind == Kind::Upload) return maskedUpload(*this);
    return written;
}

}  // namespace vigil
