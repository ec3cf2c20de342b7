/*
 * Splits a text into literal pieces and colour tags, then into runs of one colour. Tokenize works
 * in two passes: it first cuts out what is shaped like a colour tag, then pairs closings with
 * openings, so that tags left without a partner can be shown as text. ParseColorRuns replays the
 * tokens with a stack of colours, and StripColorTags joins the resulting runs, so both agree on
 * what counts as a tag.
 */
#include "engine/ui/RichText.h"

#include <cctype>

#include "engine/render/ColorText.h"

namespace engine {

namespace {

// The text is a view into the parsed string, so a token must not outlive it.
struct Token {
    enum Kind { Literal, Open, Close } kind = Literal;
    std::string_view text;  // as written
    Color color;
    bool matched = false;
};

// Only s is lowered, so the prefix has to be given in lower case.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

// "<color=VALUE>" at the start of s: its length and colour.
bool ReadOpenTag(std::string_view s, std::size_t& length, Color& color) {
    constexpr std::string_view kPrefix = "<color=";
    if (!StartsWithNoCase(s, kPrefix)) return false;
    std::size_t end = s.find('>', kPrefix.size());
    if (end == std::string_view::npos) return false;
    std::string_view value = s.substr(kPrefix.size(), end - kPrefix.size());
    // The size check keeps a lone quote from passing as a pair and protects front() and back()
    // from an empty value.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    auto c = ParseHtmlColor(value);
    if (!c) return false;
    length = end + 1;
    color = *c;
    return true;
}

std::vector<Token> Tokenize(std::string_view text) {
    std::vector<Token> tokens;
    std::size_t literalStart = 0;
    auto flush = [&](std::size_t upTo) {
        if (upTo > literalStart)
            tokens.push_back(Token{Token::Literal, text.substr(literalStart, upTo - literalStart)});
    };
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        std::string_view rest = text.substr(i);
        std::size_t length = 0;
        Color color;
        if (ReadOpenTag(rest, length, color)) {
            flush(i);
            tokens.push_back(Token{Token::Open, rest.substr(0, length), color});
        } else if (StartsWithNoCase(rest, "</color>")) {
            flush(i);
            length = 8;
            tokens.push_back(Token{Token::Close, rest.substr(0, length)});
        } else {
            // literalStart stays where it is, so this '<' becomes part of the surrounding literal.
            ++i;
            continue;
        }
        i += length;
        literalStart = i;
    }
    flush(text.size());

    // In "<color=#F00>a<color=#0F0>b</color>" the closing tag takes the inner opening; the outer
    // one stays unmatched and is printed.
    std::vector<std::size_t> open;
    for (std::size_t t = 0; t < tokens.size(); ++t) {
        if (tokens[t].kind == Token::Open) {
            open.push_back(t);
        } else if (tokens[t].kind == Token::Close && !open.empty()) {
            tokens[open.back()].matched = true;
            tokens[t].matched = true;
            open.pop_back();
        }
    }
    return tokens;
}

}  // namespace

std::vector<ColorRun> ParseColorRuns(std::string_view text) {
    std::vector<ColorRun> runs;
    std::vector<Color> stack;
    auto append = [&](std::string_view piece) {
        if (piece.empty()) return;
        std::optional<Color> color;
        if (!stack.empty()) color = stack.back();
        if (!runs.empty() && runs.back().color == color)
            runs.back().text.append(piece);
        else
            runs.push_back(ColorRun{std::string(piece), color});
    };
    // A matched closing tag comes after its matched opening, so the stack is never popped while
    // empty.
    for (const Token& t : Tokenize(text)) {
        if (t.kind == Token::Literal || !t.matched)
            append(t.text);
        else if (t.kind == Token::Open)
            stack.push_back(t.color);
        else
            stack.pop_back();
    }
    return runs;
}

std::string StripColorTags(std::string_view text) {
    std::string out;
    for (const ColorRun& r : ParseColorRuns(text)) out += r.text;
    return out;
}

}  // namespace engine
