// The console's pages: gifts, players, configuration groups, analytics and the audit log.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "console/server/ConfigForm.h"
#include "console/server/ConsoleImpl.h"
#include "console/server/Html.h"
#include "service/BackendSignal.h"
#include "service/PacificTime.h"
#include "service/PostRequest.h"

namespace console {

namespace {

// The compose form, its preview and ItemsJson all loop to this count and build the field names
// type0 to type3, val0 to val3 and amount0 to amount3 from it, so a row added here reaches all
// three.
constexpr int kItemRows = 4;
// The order must follow the values of service::PostItemType, because ItemTypeName uses the
// enumerator as the index. The same names are the choices in the compose form and the keys of the
// icon table in GiftPreview.
constexpr const char* kItemTypes[] = {"cannon", "coin", "extralife", "upgrade"};
constexpr const char* kConfigPath = "app/config";

// A field that was not sent and one sent empty both come back as an empty string, so callers test
// with empty() alone.
std::string Get(const Form& form, const std::string& name) {
    const auto it = form.find(name);
    return it == form.end() ? std::string() : it->second;
}

// `label`, `name` and `value` are escaped here, but `extra` goes into the tag as it is: it must be
// finished markup that starts with a space, such as " maxlength=\"64\"".
std::string Field(const std::string& label, const std::string& name, const std::string& value,
                  const std::string& extra = "") {
    return "<label>" + Escape(label) + " <input name=\"" + Escape(name) + "\" value=\"" +
           Escape(value) + "\"" + extra + "></label>";
}

// There is no range check, so an enumerator added to the service needs its name at the same
// position in kItemTypes first.
const char* ItemTypeName(service::PostItemType t) {
    return kItemTypes[static_cast<int>(t)];
}

// Gives plain text such as "cannon 2 ×1, coin ×50"; PostRow escapes it before it goes into the
// page. The part between type and amount is left out when `val` is empty.
std::string ItemsText(const std::vector<service::PostItem>& items) {
    std::string out;
    for (const auto& item : items) {
        if (!out.empty()) out += ", ";
        out += std::string(ItemTypeName(item.type));
        if (!item.val.empty()) out += " " + item.val;
        out += " ×" + std::to_string(item.amount);
    }
    return out;
}

// The items of the compose form's rows as the JSON array the command line takes. Amounts that
// are not whole numbers are passed on as text, so the shared check names the problem.
std::string ItemsJson(const Form& form) {
    // Starts as an explicit array so that a form with no item chosen gives "[]"; a default json
    // value would be written as "null".
    nlohmann::json items = nlohmann::json::array();
    for (int i = 0; i < kItemRows; ++i) {
        const std::string type = Get(form, "type" + std::to_string(i));
        // The type decides whether a row counts: a row without one is dropped even when an amount
        // was typed into it.
        if (type.empty()) continue;
        const std::string amount = Get(form, "amount" + std::to_string(i));
        nlohmann::json item = {{"type", type}, {"val", Get(form, "val" + std::to_string(i))}};
        // At most ten digits are accepted, so the largest value, 9999999999, fits a long long and
        // std::stoll can't throw. "50" becomes the number 50, while "", "-5", "1.5" and an
        // eleven-digit text stay text.
        const bool digits = !amount.empty() && amount.size() < 11 &&
                            amount.find_first_not_of("0123456789") == std::string::npos;
        if (digits)
            item["amount"] = std::stoll(amount);
        else
            item["amount"] = amount;
        items.push_back(std::move(item));
    }
    return items.dump();
}

// The gift as the game's popup shows it: the ribbon with the title, one icon and "+amount" per
// item, the message and the get button. console.js redraws it as the form changes.
std::string GiftPreview(const Form& form) {
    static const std::map<std::string, std::string> icons = {{"cannon", "ui_icon_cannon"},
                                                             {"coin", "ui_icon_coin"},
                                                             {"extralife", "ui_icon_heart"},
                                                             {"upgrade", "ui_icon_power"}};
    std::string items;
    for (int i = 0; i < kItemRows; ++i) {
        const std::string type = Get(form, "type" + std::to_string(i));
        const auto icon = icons.find(type);
        // An empty or unknown type draws nothing, so the file name in the image address comes from
        // the table above and not from the form.
        if (icon == icons.end()) continue;
        const std::string amount = Get(form, "amount" + std::to_string(i));
        const std::string val = Get(form, "val" + std::to_string(i));
        // The values are shown as typed, without a check: a cannon row with val 3 reads "cannon
        // 3", and a coin row with amount 50 reads "+50".
        items += "<li><img src=\"/art/" + icon->second + ".png\" alt=\"" + Escape(type) +
                 "\"><span>" + Escape(type == "cannon" ? "cannon " + val : "+" + amount) +
                 "</span></li>";
    }
    return "<div class=\"popup\" id=\"preview\" aria-label=\"Preview of the gift popup\">"
           "<div class=\"ribbon\" data-preview=\"title\">" +
           Escape(Get(form, "title")) +
           "</div><img class=\"gift\" src=\"/art/ui_icon_gift.png\""
           " alt=\"\"><ul class=\"items\" data-preview=\"items\">" +
           items + "</ul><p class=\"message\" data-preview=\"message\">" +
           Escape(Get(form, "message")) + "</p><div class=\"get\">GET</div></div>";
}

// Draws the form that CreateGift reads. `values` fills it, be it blank, just a uid, or a refused
// submission. With `forPlayer` the audience and uid are fixed in hidden fields and the window is
// left out; `back`, when given, tells CreateGift which page the form was on.
std::string GiftForm(const Session& s, const Form& values, bool forPlayer,
                     const std::string& back) {
    std::string html =
        "<form method=\"post\" action=\"/gifts\" class=\"compose\" id=\"compose\">" + CsrfField(s);
    if (!back.empty())
        html += "<input type=\"hidden\" name=\"back\" value=\"" + Escape(back) + "\">";
    const std::string audience = Get(values, "audience");
    if (forPlayer) {
        html +=
            "<input type=\"hidden\" name=\"audience\" value=\"user\"><input type=\"hidden\""
            " name=\"uid\" value=\"" +
            Escape(Get(values, "uid")) + "\">";
    } else {
        // Whatever is not "user" ticks "every player", so a blank form starts there. CreateGift
        // reads the audience by the same test, and the two must stay alike.
        html +=
            "<fieldset><legend>For</legend><label><input type=\"radio\" name=\"audience\""
            " value=\"all\"" +
            std::string(audience != "user" ? " checked" : "") +
            "> every player</label><label><input type=\"radio\" name=\"audience\""
            " value=\"user\"" +
            std::string(audience == "user" ? " checked" : "") + "> one player</label>" +
            Field("uid", "uid", Get(values, "uid")) + "</fieldset>";
    }
    html += Field("Title", "title", Get(values, "title"), " required maxlength=\"200\"") +
            "<label>Message <textarea name=\"message\" maxlength=\"4000\">" +
            Escape(Get(values, "message")) + "</textarea></label>" +
            Field("Version", "version", Get(values, "version"), " maxlength=\"64\"");
    // A form for one player has no start and end fields, so CreateGift hands BuildPost two empty
    // texts for them.
    if (!forPlayer)
        html += "<fieldset><legend>Window (all players; UTC−8 unless an offset is given)</legend>" +
                Field("From", "start", Get(values, "start"), " placeholder=\"now\"") +
                Field("Until", "end", Get(values, "end"), " placeholder=\"9999-12-31\"") +
                "</fieldset>";
    html +=
        "<fieldset><legend>Items</legend><table class=\"items\"><tr><th>Type</th><th>Which"
        " (cannon index, upgrade)</th><th>Amount</th></tr>";
    for (int i = 0; i < kItemRows; ++i) {
        const std::string n = std::to_string(i);
        // The row's earlier choice is selected again when a refused form is shown, so the operator
        // corrects the entry instead of composing it anew.
        const std::string chosen = Get(values, "type" + n);
        html += "<tr><td><select name=\"type" + n + "\"><option value=\"\">—</option>";
        for (const char* t : kItemTypes)
            html += "<option value=\"" + std::string(t) + "\"" + (chosen == t ? " selected" : "") +
                    ">" + t + "</option>";
        html += "</select></td><td><input name=\"val" + n + "\" value=\"" +
                Escape(Get(values, "val" + n)) + "\"></td><td><input name=\"amount" + n +
                "\" inputmode=\"numeric\" value=\"" + Escape(Get(values, "amount" + n)) +
                "\"></td></tr>";
    }
    html += "</table></fieldset><button type=\"submit\">Send the gift</button></form>";
    return "<div class=\"composer\">" + html + GiftPreview(values) + "</div>";
}

// Gives nothing for an empty text, so callers can add it to a page without testing first. The text
// is escaped here and must be passed in plain.
std::string Problem(const std::string& text) {
    return text.empty() ? "" : "<p class=\"error\" role=\"alert\">" + Escape(text) + "</p>";
}

// Works as Problem does, but with the "status" role, which screen readers announce without
// interrupting, where "alert" is announced at once.
std::string Notice(const std::string& text) {
    return text.empty() ? "" : "<p class=\"notice\" role=\"status\">" + Escape(text) + "</p>";
}

// A number of the profile, or "—".
std::string ProfileValue(const nlohmann::json& profile, const std::vector<const char*>& path) {
    // Walks down by pointer, so no part of the profile is copied on the way. A null profile, as
    // TreeGet gives for a player without one, fails the first is_object test and yields "—".
    const nlohmann::json* at = &profile;
    for (const char* key : path) {
        // The test for the key has to come first: operator[] on a const json object has undefined
        // behaviour when the key is missing.
        if (!at->is_object() || !at->contains(key)) return "—";
        at = &(*at)[key];
    }
    // Strings are returned bare, since dump() would put them in quotes.
    if (at->is_string()) return at->get<std::string>();
    // Other values appear as compact JSON, so the number 12 reads "12" and a list reads "[0,2]".
    // The replace handler keeps invalid UTF-8 inside a list or object from throwing while the page
    // is drawn.
    return at->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Writes the four cells that the gifts table and the player's inbox table have in common, so both
// headings must begin with these columns in this order. `extra` is finished markup for the cells
// that follow; the caller escapes what it puts there.
std::string PostRow(const service::Post& p, const std::string& extra) {
    return "<tr><td>" + Escape(p.postId) + "</td><td>" + Escape(p.title) + "</td><td>" +
           Escape(ItemsText(p.items)) + "</td><td>" +
           Escape(service::FormatTimestamp(p.createdAt)) + "</td>" + extra + "</tr>";
}

// A CSV file as rows of named cells (the first line names the columns); empty when unreadable.
std::vector<std::map<std::string, std::string>> ReadCsv(const std::string& path) {
    std::vector<std::map<std::string, std::string>> rows;
    std::ifstream in(path);
    // Splits at each comma and knows no quoting, so a cell can't contain a comma itself. Spaces
    // and a carriage return at a cell's end are cut, which lets files with Windows line ends match
    // the column names looked up later.
    auto split = [](const std::string& text) {
        std::vector<std::string> cells;
        std::stringstream s(text);
        std::string cell;
        while (std::getline(s, cell, ',')) {
            while (!cell.empty() && (cell.back() == '\r' || cell.back() == ' ')) cell.pop_back();
            cells.push_back(cell);
        }
        return cells;
    };
    std::string line;
    // A file that can't be opened fails here like an empty one, so callers see "no rows" in both
    // cases.
    if (!std::getline(in, line)) return rows;
    const auto header = split(line);
    while (std::getline(in, line)) {
        const auto cells = split(line);
        // A row whose cell count differs from the header's, such as a blank line or one cut short,
        // is skipped; otherwise header[i] and cells[i] would not belong together or would run past
        // the end.
        if (cells.size() != header.size()) continue;
        std::map<std::string, std::string> row;
        for (std::size_t i = 0; i < cells.size(); ++i) row[header[i]] = cells[i];
        rows.push_back(std::move(row));
    }
    return rows;
}

// Gives 0 when the column is missing or its text doesn't start with a number; SimulatorCurve drops
// rows with a level below 1, so 0 stands for "no level".
std::int64_t LevelOf(const std::map<std::string, std::string>& row) {
    const auto it = row.find("level");
    return it == row.end() ? 0 : std::strtoll(it->second.c_str(), nullptr, 10);
}

// The pass rate by level of the balance simulator's report in `dir` (game-balance --out): from
// its progression attempts (clears ÷ attempts, as the players' curve is counted) when it has
// them, else from its sweep (the "progression" upgrade state where swept, else the first state).
std::map<std::int64_t, double> SimulatorCurve(const std::string& dir, std::string* source) {
    std::map<std::int64_t, double> curve;
    // Without this return an empty folder name would turn the paths below into files in the root
    // folder.
    if (dir.empty()) return curve;
    const auto attempts = ReadCsv(dir + "/progression_attempts.csv");
    // One row in the attempts file is enough to settle the source: the sweep is then not read,
    // even if none of the attempts turns out to be usable.
    if (!attempts.empty()) {
        // For each level, `first` counts the attempts and `second` the clears among them. Rows
        // "clear", "fail", "clear" for level 7 give 3 and 2, hence a rate of 2/3.
        std::map<std::int64_t, std::pair<double, double>> counts;
        for (const auto& row : attempts) {
            const auto result = row.find("result");
            const std::int64_t level = LevelOf(row);
            if (level < 1 || result == row.end()) continue;
            counts[level].first += 1;
            if (result->second == "clear") counts[level].second += 1;
        }
        // The divisor is at least 1, because an entry comes into being only when an attempt is
        // counted for it.
        for (const auto& [level, c] : counts) curve[level] = c.second / c.first;
        *source = "simulator, progression";
        return curve;
    }
    // Remembers which upgrade state the rate in `curve` came from, so a later row can tell whether
    // it may replace it.
    std::map<std::int64_t, std::string> stateOf;
    for (const auto& row : ReadCsv(dir + "/sweep_points.csv")) {
        const std::int64_t level = LevelOf(row);
        const auto rate = row.find("pass_rate");
        const auto state = row.find("state");
        if (level < 1 || rate == row.end() || state == row.end()) continue;
        const double r = std::strtod(rate->second.c_str(), nullptr);
        // strtod accepts "nan" and "inf" as numbers. Such a row is dropped before the level is
        // marked as seen, so a later row can still supply its rate.
        if (!std::isfinite(r)) continue;
        const auto seen = stateOf.find(level);
        // The first usable row of a level is taken, and afterwards only a "progression" row may
        // replace one of another state. States "base" 0.4, "max" 0.9, "progression" 0.6 end at
        // 0.6; without the last row 0.4 would stay. A second "progression" row changes nothing.
        if (seen == stateOf.end() ||
            (state->second == "progression" && seen->second != state->second)) {
            stateOf[level] = state->second;
            curve[level] = r;
        }
    }
    // `source` is left untouched when there is no curve; AnalyticsBody uses it only with a curve
    // that has points.
    if (!curve.empty()) *source = "simulator, sweep";
    // The rates are fractions, as the clears ÷ attempts branch above gives them; AnalyticsBody
    // multiplies them by 100 for the chart.
    return curve;
}

// 3 of 8 gives "37.5 %". With nothing to count against it gives "—", which avoids the division by
// zero and doesn't pass for a true 0 %.
std::string Percent(std::int64_t part, std::int64_t whole) {
    if (whole <= 0) return "—";
    char text[16];
    std::snprintf(text, sizeof text, "%.1f %%",
                  100.0 * static_cast<double>(part) / static_cast<double>(whole));
    return text;
}

}  // namespace

// --- gifts ----------------------------------------------------------------------------------

Response Console::Impl::GiftsPage(const Session& s, const Form& query, const Form* submitted,
                                  const std::string& problem) {
    std::string body = "<h1>Gifts</h1>" + Problem(problem);
    // CreateGift and WithdrawGift redirect here with the post's id after a success. Reloading the
    // page then repeats this notice and not the change itself.
    if (const std::string done = Get(query, "sent"); !done.empty())
        body += Notice("The gift " + done + " was posted.");
    if (const std::string gone = Get(query, "withdrawn"); !gone.empty())
        body += Notice("The gift " + gone + " was withdrawn.");
    // A refused form comes back through `submitted` with all that was typed; with a null pointer
    // the form is blank.
    body += "<h2>Compose</h2>" + GiftForm(s, submitted ? *submitted : Form{}, false, "");
    body +=
        "<h2>Posts</h2><table class=\"list\" id=\"posts\"><tr><th>Post</th><th>Title</th>"
        "<th>Items</th><th>Created (UTC−8)</th><th>For</th><th>Window (UTC−8)</th>"
        "<th class=\"num\">Consumed by</th><th></th></tr>";
    // Read once, so all rows are judged against the same moment.
    const std::int64_t now = Now();
    auto posts = inbox->List();
    std::reverse(posts.begin(), posts.end());
    for (const auto& l : posts) {
        const auto& p = l.post;
        const bool all = p.audience == service::Audience::All;
        // Holds the cells after the four that PostRow writes. The last cell is left open here,
        // because the withdraw form may still go into it, and is closed in the call to PostRow.
        std::string extra = "<td>" + (all ? std::string("every player") : Escape(p.uid)) +
                            "</td><td>" +
                            (all ? Escape(service::FormatTimestamp(p.startAt) + " – " +
                                          service::FormatTimestamp(p.endAt))
                                 : std::string("—")) +
                            "</td><td class=\"num\">" + std::to_string(l.consumedBy) + "</td><td>";
        // The button is offered for a gift to every player whose window has not begun. The gift
        // may start while the page stays open, so WithdrawGift passes the time of the click to the
        // store, which decides again.
        if (all && p.startAt > now)
            extra += "<form method=\"post\" action=\"/gifts/withdraw\">" + CsrfField(s) +
                     "<input type=\"hidden\" name=\"postId\" value=\"" + Escape(p.postId) +
                     "\"><button type=\"submit\">Withdraw</button></form>";
        body += PostRow(p, extra + "</td>");
    }
    body += "</table>";
    return Page(problem.empty() ? 200 : 400, "Gifts", &s, body);
}

// BuildPost checks the form's values, the store keeps the gift, the audit log records it, and last
// a single player's game is told. A refusal by BuildPost leaves nothing stored; after inbox->Add
// the gift exists whatever the later steps do.
Response Console::Impl::CreateGift(const Session& s, const Form& form) {
    service::PostRequest request;
    request.all = Get(form, "audience") != "user";
    request.uid = Get(form, "uid");
    request.title = Get(form, "title");
    request.message = Get(form, "message");
    request.version = Get(form, "version");
    request.start = Get(form, "start");
    request.end = Get(form, "end");
    request.items = ItemsJson(form);
    // Only a local page of the console may be gone back to.
    std::string back = Get(form, "back");
    if (back.rfind("/players?", 0) != 0) back.clear();
    std::string why;
    auto post = service::BuildPost(request, &why);
    if (!post) {
        // The player's page is drawn directly, with the reason in the "problem" field that
        // PlayersPage reads from its query. Its gift form starts again with just the uid.
        if (!back.empty()) return PlayersPage(s, {{"q", request.uid}, {"problem", why}});
        return GiftsPage(s, {}, &form, why);
    }
    // `post` is moved from here and must not be used afterwards; the id and uid below are taken
    // from the copy the store returned.
    const service::Post stored = inbox->Add(std::move(*post));
    nlohmann::json detail = service::ToWire(stored);
    // The audience, and the uid for a single player, are added to the wire form so the log entry
    // says whom the gift was for.
    detail["audience"] = request.all ? "all" : "user";
    if (!request.all) detail["uid"] = stored.uid;
    // Logged before the player's game is told, so the entry is there even when that write fails.
    Audit(s, "gift posted", detail);
    if (!request.all) {
        // The player's running game watches its inbox branch and fetches the gift at once.
        std::string failure;
        // A failure here doesn't take the gift back. The form is shown blank and the message names
        // the stored post, because sending the same form again would create a second gift.
        if (!TreeWrite(service::InboxSignalWrite(stored.uid, stored.postId), &failure))
            return GiftsPage(s, {}, nullptr,
                             "The gift " + stored.postId +
                                 " is stored, but the player's game was not told: " + failure);
    }
    if (!back.empty()) return Redirect("/players?q=" + stored.uid + "&sent=" + stored.postId);
    return Redirect("/gifts?sent=" + stored.postId);
}

Response Console::Impl::WithdrawGift(const Session& s, const Form& form) {
    const std::string postId = Get(form, "postId");
    // The store decides by the current time whether the gift can still be withdrawn. Just the
    // successful case is logged and redirected; the others show the gifts page with a problem and
    // status 400.
    switch (inbox->Withdraw(postId, Now())) {
        case service::WithdrawResult::Withdrawn:
            Audit(s, "gift withdrawn", {{"postId", postId}});
            return Redirect("/gifts?withdrawn=" + postId);
        case service::WithdrawResult::AlreadyStarted:
            return GiftsPage(s, {}, nullptr,
                             "The gift " + postId + " has started: players may have it already.");
        // Leaves the switch for the message below it, which also gives the function a return on
        // every path.
        case service::WithdrawResult::NotFound:
            break;
    }
    return GiftsPage(s, {}, nullptr, "There is no gift " + postId + " for every player.");
}

// --- players --------------------------------------------------------------------------------

Response Console::Impl::PlayersPage(const Session& s, const Form& query) {
    const std::string q = Get(query, "q");
    std::string body =
        "<h1>Players</h1>" + Problem(Get(query, "problem")) +
        "<form method=\"get\" action=\"/players\" class=\"search\"><label>uid or e-mail <input"
        " name=\"q\" value=\"" +
        Escape(q) +
        "\" required></label><button type=\"submit\">Look"
        " up</button></form>";
    if (const std::string sent = Get(query, "sent"); !sent.empty())
        body += Notice("The gift " + sent + " was sent to this player.");
    // Without a search there is just the form, and neither the accounts nor the tree are asked.
    if (q.empty()) return Page(200, "Players", &s, body);

    std::string uid;
    std::string email;
    // The text is tried as a uid first and then as an e-mail address, and the first account found
    // ends the search.
    for (const char* key : {"uid", "email"}) {
        const hosted::Reply found = backend->HandleTrusted("admin/account", {{key, q}});
        // A failed reply and a reply without an account both become a null value, so the is_object
        // test below covers them together.
        const auto account = found.ok() ? found.body.value("account", nlohmann::json()) : nullptr;
        if (account.is_object()) {
            uid = account.value("uid", "");
            email = account.value("email", "");
            break;
        }
    }
    std::string error;
    nlohmann::json profile;
    // A player may have a profile in the tree but no account, so text that matched no account is
    // tried as a uid there. Text with a slash is not, since it would address something deeper than
    // one player's entry. A uid found through an account is used as it is.
    if (!uid.empty() || q.find('/') == std::string::npos) {
        profile = TreeGet("app/users/" + (uid.empty() ? q : uid), &error);
        // The profile's existence proves the uid: "abc" without an account but with an object at
        // app/users/abc is shown, with "—" for the e-mail. If there is no object either, `uid`
        // stays empty and the page ends with 404.
        if (uid.empty() && profile.is_object()) uid = q;
    }
    if (uid.empty()) {
        body += "<p class=\"error\" role=\"alert\">No player has the uid or e-mail " + Escape(q) +
                ".</p>";
        return Page(404, "Players", &s, body);
    }
    body += "<h2>Player " + Escape(uid) + "</h2><table class=\"facts\" id=\"player\">";
    // Escapes both texts, so the calls below pass plain values. Where the account exists but the
    // profile doesn't, the rows read from the profile show "—".
    auto row = [&](const std::string& name, const std::string& value) {
        body += "<tr><th>" + Escape(name) + "</th><td>" + Escape(value) + "</td></tr>";
    };
    row("uid", uid);
    row("e-mail", email.empty() ? "—" : email);
    row("level", ProfileValue(profile, {"level"}));
    row("best score", ProfileValue(profile, {"scoreInfo", "bestScore"}));
    row("coins", ProfileValue(profile, {"gold"}));
    row("extra lives", ProfileValue(profile, {"extraLife"}));
    row("cannons", ProfileValue(profile, {"cannons"}));
    row("fire rate level", ProfileValue(profile, {"upgradeInfo", "bps"}));
    row("power level", ProfileValue(profile, {"upgradeInfo", "power"}));
    row("coin value level", ProfileValue(profile, {"upgradeInfo", "goldUpgrade"}));
    row("offline earnings level", ProfileValue(profile, {"upgradeInfo", "offlineEarnings"}));
    row("configuration group", ProfileValue(profile, {"configidentifier"}));
    row("last play", ProfileValue(profile, {"lastPlayDate"}));
    row("registered", ProfileValue(profile, {"registedDate"}));
    body += "</table>";

    body +=
        "<h2>Inbox</h2><table class=\"list\" id=\"inbox\"><tr><th>Post</th><th>Title</th>"
        "<th>Items</th><th>Created (UTC−8)</th><th>State</th></tr>";
    // The table joins three queries of the store: the posts to this player, those to every player
    // that are open to this one now, and the ones already consumed. The fifth cell tells them
    // apart.
    for (const auto& p : inbox->UserPosts(uid)) body += PostRow(p, "<td>waiting</td>");
    for (const auto& p : inbox->AllUsersPosts(uid, Now()))
        body += PostRow(p, "<td>waiting (every player)</td>");
    for (const auto& c : inbox->ConsumedBy(uid))
        body += PostRow(c.post, "<td>consumed " + Escape(FormatTime(c.consumedAt)) + "</td>");
    // The uid is preset and the way back starts with "/players?", the prefix CreateGift checks
    // for, so the operator returns to this player after sending.
    body += "</table><h2>Send this player a gift</h2>" +
            GiftForm(s, {{"uid", uid}}, true, "/players?q=" + uid);
    return Page(200, "Players", &s, body);
}

// --- configuration --------------------------------------------------------------------------

Response Console::Impl::ConfigPage(const Session& s, const Form& query, const Form* submitted,
                                   const std::vector<std::string>& problems) {
    std::string error;
    const nlohmann::json current = TreeGet(kConfigPath, &error);
    std::string body = "<h1>Configuration groups</h1>";
    if (!error.empty()) body += Problem("The configuration could not be read: " + error);
    for (const auto& p : problems) body += Problem(p);
    if (const std::string saved = Get(query, "saved"); !saved.empty())
        body += Notice("Saved as version " + saved + ".");

    // Once a form was submitted its text wins, even where it is empty, so a refused entry is shown
    // as typed. Otherwise the stored value is written as JSON, 1.5 as "1.5", and a missing one
    // gives an empty field.
    auto value = [&](const std::string& formName, const nlohmann::json& stored) {
        if (submitted) return Get(*submitted, formName);
        return stored.is_null()
                   ? std::string()
                   : stored.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    };
    // Follows the keys down the configuration and gives null as soon as one is missing, which
    // `value` turns into an empty field. A configuration that is absent or could not be read thus
    // still draws the whole form.
    auto at = [&](const std::vector<std::string>& path) {
        const nlohmann::json* j = &current;
        for (const auto& key : path) {
            if (!j->is_object() || !j->contains(key)) return nlohmann::json();
            j = &(*j)[key];
        }
        return *j;
    };
    body += "<form method=\"post\" action=\"/config\" id=\"config\">" + CsrfField(s) +
            "<label>Forced group <input name=\"configIndex\" value=\"" +
            Escape(value("configIndex", at({"configIndex"}))) +
            "\"> (0: each player's own draw; 1, 2, 3: A, B, C for everyone)</label>"
            "<table class=\"form\"><tr><th></th>";
    for (const char* g : kGroups) body += std::string("<th>group ") + g + "</th>";
    body += "</tr><tr><th>weight</th>";
    // The names "rate_" plus group here, and group plus "_" plus field below, are the keys of the
    // form that SaveConfig hands to ApplyConfigForm, so they can't be changed on this side alone.
    for (const char* g : kGroups)
        body += "<td><input name=\"rate_" + std::string(g) + "\" value=\"" +
                Escape(value(std::string("rate_") + g,
                             at({"advertisement", std::string("test") + g, "rate"}))) +
                "\"></td>";
    body += "</tr>";
    for (const BalanceField& f : BalanceFields()) {
        body += "<tr><th>" + std::string(f.name) + "</th>";
        for (const char* g : kGroups) {
            const std::string name = std::string(g) + "_" + f.name;
            body += "<td><input name=\"" + name + "\" value=\"" +
                    Escape(value(name, at({"balance", std::string("test") + g, f.name}))) +
                    "\"></td>";
        }
        body += "</tr>";
    }
    body += "</table><label>Note <input name=\"note\" maxlength=\"200\" value=\"" +
            Escape(submitted ? Get(*submitted, "note") : "") +
            "\"></label><button type=\"submit\">Check and save</button></form>";

    const auto versions = store->ConfigVersions();
    const std::string diffId = Get(query, "diff");
    if (!diffId.empty()) {
        // Text that is not a number becomes 0. If no version has the id, the section with the
        // changes is left out and the rest of the page is drawn as usual.
        const auto id = std::strtoll(diffId.c_str(), nullptr, 10);
        const auto after = store->FindConfigVersion(id);
        if (after) {
            std::optional<ConfigVersion> before;
            // Takes the first listed version with a smaller id. That is the direct predecessor as
            // long as ConfigVersions lists the newest first: with 5, 4, 2, the changes of 4 are
            // shown against 2.
            for (const auto& v : versions)
                if (v.id < id) {
                    before = v;
                    break;
                }
            // The oldest version has no predecessor and is compared with an empty object, so its
            // values appear as new.
            const auto a = before ? nlohmann::json::parse(before->config, nullptr, false)
                                  : nlohmann::json::object();
            const auto b = nlohmann::json::parse(after->config, nullptr, false);
            body += "<h2>Changes of version " + std::to_string(id) +
                    (before ? " against version " + std::to_string(before->id) : "") +
                    "</h2><table class=\"list diff\" id=\"diff\"><tr><th>Value</th><th>Before"
                    "</th><th>After</th></tr>";
            for (const auto& d : DiffConfigs(a, b))
                body += "<tr><td>" + Escape(d.path) + "</td><td class=\"before\">" +
                        Escape(d.before) + "</td><td class=\"after\">" + Escape(d.after) +
                        "</td></tr>";
            body += "</table>";
        }
    }
    body +=
        "<h2>Versions</h2><table class=\"list\" id=\"versions\"><tr><th>Version</th>"
        "<th>Saved</th><th>By</th><th>Note</th><th></th></tr>";
    // The changes are a plain link because they only read, while the roll-back is a form with the
    // CSRF token because it writes.
    for (const auto& v : versions)
        body += "<tr><td>" + std::to_string(v.id) + "</td><td>" + Escape(FormatTime(v.at)) +
                "</td><td>" + Escape(v.operatorName) + "</td><td>" + Escape(v.note) +
                "</td><td><a href=\"/config?diff=" + std::to_string(v.id) +
                "\">changes</a><form method=\"post\" action=\"/config/rollback\">" + CsrfField(s) +
                "<input type=\"hidden\" name=\"version\" value=\"" + std::to_string(v.id) +
                "\"><button type=\"submit\">Roll back to this</button></form></td></tr>";
    body += "</table>";
    return Page(problems.empty() ? 200 : 400, "Configuration", &s, body);
}

Response Console::Impl::SaveConfig(const Session& s, const Form& form) {
    std::string error;
    // Read afresh at the time of saving: the new configuration is built on this value, and the
    // logged changes are measured against it.
    const nlohmann::json current = TreeGet(kConfigPath, &error);
    // Stops on a failed read, since applying the form to a null value would lose whatever the tree
    // holds beyond the form's fields.
    if (!error.empty()) return ConfigPage(s, {}, &form, {"The configuration could not be read"});
    std::vector<std::string> problems;
    const auto next = ApplyConfigForm(current, form, &problems);
    std::string note = Get(form, "note").substr(0, 200);
    // No result means the form was refused. The problems and the typed values go back to the page,
    // and nothing has been written so far.
    if (!next) return ConfigPage(s, {}, &form, problems);
    // The configuration as first found is kept, so the first save can be rolled back too.
    if (store->ConfigVersions().empty() && current.is_object())
        store->AddConfigVersion({0, Now(), s.operatorName, "as found", current.dump()});
    // The tree is written before the version is stored, so a failed write leaves no entry in the
    // list for a configuration that never took effect.
    if (!TreeWrite({{"path", kConfigPath}, {"value", *next}}, &error))
        return ConfigPage(s, {}, &form, {"The configuration was not saved: " + error});
    // The id field is passed as 0; the number that counts is the one returned, which goes into the
    // log and the redirect.
    const std::int64_t id = store->AddConfigVersion({0, Now(), s.operatorName, note, next->dump()});
    nlohmann::json changes = nlohmann::json::array();
    for (const auto& d : DiffConfigs(current, *next))
        changes.push_back({{"path", d.path}, {"before", d.before}, {"after", d.after}});
    Audit(s, "configuration saved", {{"version", id}, {"changes", changes}});
    // The same number is given twice: "saved" brings up the notice and "diff" opens the changes of
    // the new version below the form.
    return Redirect("/config?saved=" + std::to_string(id) + "&diff=" + std::to_string(id));
}

Response Console::Impl::RollBackConfig(const Session& s, const Form& form) {
    const auto id = std::strtoll(Get(form, "version").c_str(), nullptr, 10);
    const auto version = store->FindConfigVersion(id);
    if (!version) return ConfigPage(s, {}, nullptr, {"There is no such version."});
    // With exceptions switched off, text that can't be parsed gives a discarded value, which the
    // next test catches.
    const auto config = nlohmann::json::parse(version->config, nullptr, false);
    std::string error;
    // The order of the two tests matters: a discarded value ends the condition before TreeWrite is
    // reached, so it can't replace the live configuration.
    if (config.is_discarded() || !TreeWrite({{"path", kConfigPath}, {"value", config}}, &error))
        return ConfigPage(s, {}, nullptr, {"The roll-back was not saved: " + error});
    // Rolling back adds a version and removes none. Going back to 3 while 7 is the newest stores
    // the text of 3 once more under a new number, so 7 remains in the list and the roll-back can
    // itself be undone.
    const std::int64_t newId = store->AddConfigVersion(
        {0, Now(), s.operatorName, "roll-back to version " + std::to_string(id), version->config});
    Audit(s, "configuration rolled back", {{"to", id}, {"version", newId}});
    return Redirect("/config?saved=" + std::to_string(newId) + "&diff=" + std::to_string(newId));
}

// --- analytics ------------------------------------------------------------------------------

std::string Console::Impl::AnalyticsBody() {
    // The order counts: the roll-up is brought up to date and its groups are filled in before the
    // summary is read, so the page shows the result of both.
    rollup->CatchUp();
    rollup->FillGroups();
    const nlohmann::json summary = rollup->Summary();
    std::string body = "<h1>Analytics</h1>";

    // Funnel: one series per configuration group, plus everyone.
    std::vector<std::string> steps = {"First open", "intro", "loading complete", "play start"};
    // The summary's "steps" are read by position further down, so this list must have the same
    // length and order: the four named steps, then one for each entry of kFunnelLevels.
    for (int level : kFunnelLevels) steps.push_back("level " + std::to_string(level));
    std::vector<Series> funnel;
    Series everyone{"all players", std::vector<double>(steps.size(), 0)};
    std::string table =
        "<table class=\"list\" id=\"funnel\"><tr><th>group</th><th class=\"num\">players</th>";
    for (const auto& step : steps) table += "<th class=\"num\">" + Escape(step) + "</th>";
    table += "</tr>";
    for (const auto& g : summary["groups"]) {
        // Players without a configuration group come under an empty name, which gets a readable
        // label here; the levels below use the same one, so the charts agree.
        const std::string name = g["group"].get<std::string>().empty()
                                     ? std::string("no group yet")
                                     : g["group"].get<std::string>();
        Series series{name, {}};
        table += "<tr><td>" + Escape(name) + "</td><td class=\"num\">" +
                 std::to_string(g["players"].get<std::int64_t>()) + "</td>";
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const auto n = g["steps"][i].get<std::int64_t>();
            series.values.push_back(static_cast<double>(n));
            // Sums the groups step by step: 30 and 20 players at one step give 50 for "all
            // players".
            everyone.values[i] += static_cast<double>(n);
            table += "<td class=\"num\">" + std::to_string(n) + "</td>";
        }
        table += "</tr>";
        funnel.push_back(std::move(series));
    }
    table += "</table>";
    // Inserted after the loop, when the sums are complete, and at the front so it is the chart's
    // first series. The table lists the groups alone.
    funnel.insert(funnel.begin(), everyone);
    body += "<section><h2>Funnel</h2>" + BarChart("Players reaching each step", steps, funnel) +
            table + "</section>";

    // Retention by install day.
    std::vector<std::string> days;
    Series d1{"day 1", {}};
    Series d7{"day 7", {}};
    std::string rtable =
        "<table class=\"list\" id=\"retention\"><tr><th>install day</th>"
        "<th class=\"num\">installs</th><th class=\"num\">day 1</th>"
        "<th class=\"num\">day 7</th></tr>";
    for (const auto& r : summary["retention"]) {
        const auto installs = r["installs"].get<std::int64_t>();
        const auto r1 = r["d1"].get<std::int64_t>();
        const auto r7 = r["d7"].get<std::int64_t>();
        // Cuts the year and its dash for the chart's labels, so "2024-03-09" becomes "03-09"; the
        // table keeps the full day. substr throws if the text is shorter than five characters.
        days.push_back(r["day"].get<std::string>().substr(5));
        // 10 of 40 installs back gives 25. A day without installs gets NAN and not 0, since 0
        // would read as "nobody came back"; the table shows "—" for it.
        d1.values.push_back(installs ? 100.0 * static_cast<double>(r1) / installs : NAN);
        d7.values.push_back(installs ? 100.0 * static_cast<double>(r7) / installs : NAN);
        rtable += "<tr><td>" + Escape(r["day"].get<std::string>()) + "</td><td class=\"num\">" +
                  std::to_string(installs) + "</td><td class=\"num\">" + Percent(r1, installs) +
                  "</td><td class=\"num\">" + Percent(r7, installs) + "</td></tr>";
    }
    rtable += "</table>";
    body +=
        "<section><h2>Retention</h2>" +
        LineChart("Players back on day 1 and day 7, by install day", days, {d1, d7}, 100, " %") +
        rtable + "</section>";

    // Pass rate and attempts by level, per group, beside the simulator's curve.
    std::map<std::string, std::map<std::int64_t, std::pair<std::int64_t, std::int64_t>>> byGroup;
    std::int64_t maxLevel = 0;
    for (const auto& l : summary["levels"]) {
        const std::string g = l["group"].get<std::string>().empty() ? std::string("no group yet")
                                                                    : l["group"].get<std::string>();
        const auto level = l["level"].get<std::int64_t>();
        // The pair holds attempts first and clears second, the order in which the loops below read
        // it.
        byGroup[g][level] = {l["attempts"].get<std::int64_t>(), l["clears"].get<std::int64_t>()};
        maxLevel = std::max(maxLevel, level);
    }
    std::string source;
    const auto simulated = SimulatorCurve(options.balanceReports, &source);
    // The map is sorted by level, so its last entry is the highest one. The test for an empty
    // curve must come first, as rbegin() of an empty map can't be dereferenced.
    if (!simulated.empty()) maxLevel = std::max(maxLevel, simulated.rbegin()->first);
    // Limits the charts and the table to 200 levels, so one very high level number can't blow up
    // the page; what lies above is skipped in the loops below.
    maxLevel = std::min<std::int64_t>(maxLevel, 200);
    std::vector<std::string> levels;
    for (std::int64_t l = 1; l <= maxLevel; ++l) levels.push_back(std::to_string(l));
    std::vector<Series> passRates;
    std::vector<Series> attempts;
    std::string ltable =
        "<table class=\"list\" id=\"levels\"><tr><th>group</th><th class=\"num\">level</th>"
        "<th class=\"num\">attempts</th><th class=\"num\">clears</th>"
        "<th class=\"num\">pass rate</th></tr>";
    for (const auto& [g, rows] : byGroup) {
        // The defaults differ on purpose: a level nobody tried has no pass rate, hence NAN, but
        // its number of attempts really is 0.
        Series rate{g, std::vector<double>(levels.size(), NAN)};
        Series tries{g, std::vector<double>(levels.size(), 0)};
        for (const auto& [level, counts] : rows) {
            // Keeps the index below in range. Level 1 goes to position 0, and level 0 would wrap
            // round to a huge unsigned number.
            if (level < 1 || level > maxLevel) continue;
            const auto i = static_cast<std::size_t>(level - 1);
            tries.values[i] = static_cast<double>(counts.first);
            // Without an attempt the rate stays NAN, which avoids dividing by zero.
            if (counts.first > 0)
                rate.values[i] = 100.0 * static_cast<double>(counts.second) / counts.first;
            ltable += "<tr><td>" + Escape(g) + "</td><td class=\"num\">" + std::to_string(level) +
                      "</td><td class=\"num\">" + std::to_string(counts.first) +
                      "</td><td class=\"num\">" + std::to_string(counts.second) +
                      "</td><td class=\"num\">" + Percent(counts.second, counts.first) +
                      "</td></tr>";
        }
        passRates.push_back(std::move(rate));
        attempts.push_back(std::move(tries));
    }
    ltable += "</table>";
    if (!simulated.empty()) {
        Series sim{source, std::vector<double>(levels.size(), NAN)};
        // SimulatorCurve gives no level below 1, so just the upper limit has to be tested here. A
        // rate of 0.62 is drawn as 62.
        for (const auto& [level, r] : simulated)
            if (level <= maxLevel) sim.values[static_cast<std::size_t>(level - 1)] = 100.0 * r;
        passRates.push_back(std::move(sim));
    }
    // Reached without levels when neither the players nor the simulator supplied one from 1 up.
    // The funnel and retention sections are already in the body and are returned with this short
    // notice in place of empty charts.
    if (levels.empty()) {
        body += "<section><h2>Levels</h2><p>No level has been played to its end yet.</p></section>";
        return body;
    }
    body += "<section><h2>Levels</h2>" +
            LineChart("Pass rate by level (clears ÷ attempts)", levels, passRates, 100, " %") +
            BarChart("Attempts by level", levels, attempts) + ltable + "</section>";
    return body;
}

Response Console::Impl::AuditPage(const Session& s) {
    std::string body =
        "<h1>Audit log</h1><table class=\"list\" id=\"audit\"><tr><th>When</th>"
        "<th>Who</th><th>What</th><th>Details</th></tr>";
    // Asks the store for up to 500 entries, which bounds the page's size however long the log
    // grows. The detail is shown as stored text, so it is escaped like the other cells.
    for (const auto& e : store->AuditLog(500))
        body += "<tr><td>" + Escape(FormatTime(e.at)) + "</td><td>" + Escape(e.operatorName) +
                "</td><td>" + Escape(e.action) + "</td><td class=\"detail\">" + Escape(e.detail) +
                "</td></tr>";
    body += "</table>";
    return Page(200, "Audit log", &s, body);
}

}  // namespace console
