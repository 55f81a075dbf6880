/*
 * Turns the goals of a solver's walk into a dependency chart and writes it as Graphviz DOT or
 * JSON. make_chart puts the title in box 0 and goal i in box i + 1, then derives arrows, ranks and
 * the critical path; to_dot and to_json only read the result. Arrows and path refer to boxes by
 * index, so the boxes must not be reordered afterwards. A goal with an unreached text keeps its
 * box but gets no incoming arrows.
 */
#include "app/chart/chart.h"

#include <algorithm>
#include <deque>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "room/room_nodes.h"

namespace chart {

namespace {

// The wall, view or bar a goal's node sits in.
std::string group_of(const std::string& path) {
    // Without a slash, substr clips the length and the whole path is the first part.
    const std::string first = path.substr(0, path.find('/'));
    if (first == "zoom_container") {
        // For zoom_container/zoom3/key, from is 15 and view is zoom3, which gives "view 3".
        // Without a slash, npos + 1 wraps to 0 and view is the whole path.
        const std::size_t from = path.find('/') + 1;
        const std::string view = path.substr(from, path.find('/', from) - from);
        if (const std::optional<int> n = room::number_after(view, 4); n && view.rfind("zoom", 0) == 0)
            return "view " + std::to_string(*n);
        return {};
    }
    // rfind at position 0 is a prefix test: Bg2/door gives "wall 2".
    if (first.rfind("Bg", 0) == 0)
        if (const std::optional<int> n = room::number_after(first, 2)) return "wall " + std::to_string(*n);
    if (first == "inventory") return "inventory";
    return {};
}

// Works in one pass over the input, so the ampersand of an entity it has just written is not
// escaped again.
std::string html(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// For DOT strings, where a bare quote would end the string early; labels in HTML form go through
// html instead.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) out += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
    return out + "\"";
}

constexpr const char* kCritical = "#c2410c";
constexpr const char* kUnreachedFill = "#fde2e2";
constexpr const char* kUnreachedLine = "#b91c1c";

}  // namespace

Chart make_chart(const std::vector<solve::WalkGoal>& goals) {
    Chart c;
    c.boxes.push_back({"title", "Title", "title", "", "", 0, false});
    std::map<std::string, std::size_t> at{{"title", 0}};
    for (const solve::WalkGoal& g : goals) {
        // The size before push_back is the index of the box about to be added.
        at[g.id] = c.boxes.size();
        // An unreached goal gets no group, since to_dot puts it in a cluster of its own.
        c.boxes.push_back({g.id, g.node_path, g.label, g.unreached.empty() ? group_of(g.node_path) : "", g.unreached});
    }
    // The walk reaches each goal after what it needs, so the boxes are in
    // an order where every need comes first.
    const std::size_t n = c.boxes.size();
    std::vector<std::vector<std::size_t>> needs(n);
    std::vector<std::vector<bool>> below(n, std::vector<bool>(n, false));  // below[g][m]: g needs m, at any depth
    for (std::size_t i = 1; i < n; ++i) {
        const solve::WalkGoal& g = goals[i - 1];
        if (!g.unreached.empty()) continue;
        // Needs with an unknown id are skipped. Accepting only earlier boxes also rules out cycles
        // and a goal that needs itself.
        for (const std::string& id : g.needs)
            if (auto it = at.find(id); it != at.end() && it->second < i) needs[i].push_back(it->second);
        // A goal without usable needs hangs on the title, so every reached goal has a way back to
        // box 0.
        if (needs[i].empty()) needs[i].push_back(0);
        for (std::size_t m : needs[i]) {
            below[i][m] = true;
            // Row m is complete by now because m is less than i, so copying it brings in the needs
            // at every depth.
            for (std::size_t k = 0; k < n; ++k)
                if (below[m][k]) below[i][k] = true;
        }
        for (std::size_t m : needs[i]) {
            // Leaves out an arrow that a longer way already implies. If C needs A and B, and B
            // needs A, then below[B][A] is true and only B to C is drawn.
            const bool implied = std::any_of(needs[i].begin(), needs[i].end(),
                                             [&](std::size_t other) { return other != m && below[other][m]; });
            if (!implied) c.arrows.push_back({m, i, false});
        }
        // The rank is the longest way from the title: needs of rank 1 and 3 give rank 4. The
        // critical path below is the shortest one instead.
        int rank = 0;
        for (std::size_t m : needs[i]) rank = std::max(rank, c.boxes[m].rank + 1);
        c.boxes[i].rank = rank;
    }
    // The critical path: the fewest arrows from the title to the completion.
    const auto done = at.find("completion");
    if (done != at.end() && c.boxes[done->second].unreached.empty()) {
        // An empty entry means not yet visited. Breadth-first order makes the first visit the one
        // with the fewest arrows, and arrow_in keeps the arrow used so that it can be marked.
        std::vector<std::optional<std::size_t>> back(n);
        std::vector<std::size_t> arrow_in(n);
        std::deque<std::size_t> todo{0};
        // Marks the title as visited, so no arrow can queue it again.
        back[0] = 0;
        while (!todo.empty()) {
            const std::size_t b = todo.front();
            todo.pop_front();
            for (std::size_t a = 0; a < c.arrows.size(); ++a)
                if (c.arrows[a].from == b && !back[c.arrows[a].to]) {
                    back[c.arrows[a].to] = b;
                    arrow_in[c.arrows[a].to] = a;
                    todo.push_back(c.arrows[a].to);
                }
        }
        if (back[done->second]) {
            // Walks from the completion back to the title, inserting at the front so the path
            // reads forwards. The loop stops before box 0, which is added afterwards.
            for (std::size_t b = done->second; b != 0; b = *back[b]) {
                c.critical_path.insert(c.critical_path.begin(), b);
                c.arrows[arrow_in[b]].critical = true;
            }
            c.critical_path.insert(c.critical_path.begin(), 0);
            for (std::size_t b : c.critical_path) c.boxes[b].critical = true;
        }
    }
    return c;
}

std::string to_dot(const Chart& c) {
    std::string out =
        "digraph room {\n"
        "  graph [rankdir=TB, nodesep=0.25, ranksep=0.45, fontname=\"DejaVu Sans\", fontsize=11, newrank=true, "
        "labelloc=t];\n"
        "  node [shape=box, style=\"rounded,filled\", fillcolor=\"#eef4fb\", color=\"#5b7fa6\", fontname=\"DejaVu "
        "Sans\", fontsize=11, margin=\"0.12,0.05\"];\n"
        "  edge [color=\"#7a8794\", arrowsize=0.7];\n";
    const auto box = [&](const Box& b) {
        std::string label = "<<b>" + html(b.label) + "</b><br/><font point-size=\"8\" color=\"#55606b\">" +
                            html(b.node_path) + "</font>";
        if (!b.unreached.empty())
            label += "<br/><font point-size=\"9\" color=\"" + std::string(kUnreachedLine) + "\"><i>" +
                     html(b.unreached) + "</i></font>";
        label += ">";
        std::string attrs = "label=" + label;
        // The unreached colours take precedence over the critical outline.
        if (!b.unreached.empty())
            attrs += std::string(", fillcolor=\"") + kUnreachedFill + "\", color=\"" + kUnreachedLine + "\"";
        else if (b.critical) attrs += std::string(", color=\"") + kCritical + "\", penwidth=2.5";
        if (b.id == "title" || b.id == "completion") attrs += ", fillcolor=\"#dcefdc\"";
        return "  " + quoted(b.id) + " [" + attrs + "];\n";
    };
    // The map orders clusters by name, which keeps the output stable. The pointers stay valid
    // because the chart is const here.
    std::map<std::string, std::vector<const Box*>> groups;
    std::vector<const Box*> unreached;
    for (const Box& b : c.boxes) {
        if (!b.unreached.empty()) unreached.push_back(&b);
        else if (b.group.empty()) out += box(b);
        else groups[b.group].push_back(&b);
    }
    int cluster = 0;
    for (const auto& [name, boxes] : groups) {
        // Graphviz draws a frame only for subgraphs whose name begins with "cluster"; the counter
        // also avoids group names with spaces in the identifier.
        out += "  subgraph cluster_" + std::to_string(cluster++) + " {\n    label=" + quoted(name) +
               "; style=\"rounded,filled\"; fillcolor=\"#f7f7f2\"; color=\"#c9c9bd\"; fontcolor=\"#6b6b5e\";\n";
        for (const Box* b : boxes) out += "  " + box(*b);
        out += "  }\n";
    }
    if (!unreached.empty()) {
        out += "  subgraph cluster_unreached {\n    label=\"cannot be reached\"; style=\"rounded,dashed\"; color=\"" +
               std::string(kUnreachedLine) + "\"; fontcolor=\"" + kUnreachedLine + "\";\n";
        for (const Box* b : unreached) out += "  " + box(*b);
        // Stacked, out of the way of the reached goals.
        for (std::size_t i = 1; i < unreached.size(); ++i)
            out += "    " + quoted(unreached[i - 1]->id) + " -> " + quoted(unreached[i]->id) + " [style=invis];\n";
        out += "  }\n";
    }
    out += "  { rank=min; \"title\"; }\n";
    // Only a reached completion is pinned to the bottom; an unreached one stays in its cluster.
    for (const Box& b : c.boxes)
        if (b.id == "completion" && b.unreached.empty()) out += "  { rank=max; \"completion\"; }\n";
    for (const Arrow& a : c.arrows) {
        out += "  " + quoted(c.boxes[a.from].id) + " -> " + quoted(c.boxes[a.to].id);
        if (a.critical) out += std::string(" [color=\"") + kCritical + "\", penwidth=2.5]";
        out += ";\n";
    }
    return out + "}\n";
}

std::string to_json(const Chart& c) {
    nlohmann::json goals = nlohmann::json::array();
    for (std::size_t i = 0; i < c.boxes.size(); ++i) {
        const Box& b = c.boxes[i];
        // Holds only the direct needs that kept an arrow; implied ones were dropped in make_chart.
        nlohmann::json needs = nlohmann::json::array();
        for (const Arrow& a : c.arrows)
            if (a.to == i) needs.push_back(c.boxes[a.from].id);
        nlohmann::json g = {{"id", b.id},     {"label", b.label}, {"node", b.node_path},   {"group", b.group},
                            {"rank", b.rank}, {"needs", needs},   {"critical", b.critical}};
        // The key is present only for goals that cannot be reached, so readers must test for it.
        if (!b.unreached.empty()) g["unreached"] = b.unreached;
        goals.push_back(g);
    }
    nlohmann::json path = nlohmann::json::array();
    // Ids are written instead of indices, so the path can be matched to the goals without
    // counting.
    for (std::size_t b : c.critical_path) path.push_back(c.boxes[b].id);
    return nlohmann::json{{"goals", goals}, {"critical_path", path}}.dump(2) + "\n";
}

}  // namespace chart
