/*
 * Works out which entry writes each line of an issue from the line ranges that the entries read.
 * HighestLineRead sets the size of the owner table, plain ranges are painted into it first, and
 * composites then fill unread lines and claim inner runs of plain articles. The plain pass has to
 * come first, because the composite pass decides from the owners already in the table.
 */
#include "tools/magazine_plan.h"

#include <algorithm>

std::vector<Stretch> StretchesRead(const CompositeArticle& composite)
{
    std::vector<Stretch> stretches;
    ForEachStretchRead(composite, [&stretches](int first, int last) { stretches.push_back({first, last}); });
    return stretches;
}

namespace {

int HighestLineRead(const IssueContents& issue)
{
    int highest = 0;
    for (const ArticleEntry& entry : issue.Entries) {
        if (entry.Kind == ArticleKind::Plain) {
            highest = std::max<int>(highest, entry.Range.Last);
        } else {
            for (const Stretch& stretch : StretchesRead(*entry.Composite))
                highest = std::max(highest, stretch.Last);
        }
    }
    return highest;
}

} // namespace

std::vector<LineOwner> PlanLines(const IssueContents& issue)
{
    std::vector<LineOwner> owners(static_cast<std::size_t>(HighestLineRead(issue)) + 1);

    std::vector<std::size_t> plain;
    for (std::size_t k = 0; k < issue.Entries.size(); ++k)
        if (issue.Entries[k].Kind == ArticleKind::Plain) plain.push_back(k);
    // Painting in order of first line lets a later start overwrite an earlier one: with 1..10 and
    // 5..8, the second owns 5..8 and the first keeps 1..4 and 9..10. Equal starts keep issue
    // order, so the later entry wins.
    std::stable_sort(plain.begin(), plain.end(), [&](std::size_t a, std::size_t b) {
        return issue.Entries[a].Range.First < issue.Entries[b].Range.First;
    });
    for (std::size_t k : plain)
        for (int line = issue.Entries[k].Range.First; line <= issue.Entries[k].Range.Last; ++line)
            owners[static_cast<std::size_t>(line)] = {LineUse::Plain, k};

    // The last line, going by Step from From, that Entry still owns.
    auto edgeOfArticle = [&](std::size_t entry, int from, int step) {
        int line = from;
        while (line + step >= 1 && line + step < static_cast<int>(owners.size()) &&
               owners[static_cast<std::size_t>(line + step)].Use == LineUse::Plain &&
               owners[static_cast<std::size_t>(line + step)].Entry == entry)
            line += step;
        return line;
    };

    for (std::size_t k = 0; k < issue.Entries.size(); ++k) {
        if (issue.Entries[k].Kind != ArticleKind::Composite) continue;
        for (const Stretch& stretch : StretchesRead(*issue.Entries[k].Composite)) {
            // Runs of one previous owner within the stretch.
            for (int line = stretch.First; line <= stretch.Last;) {
                const LineOwner before = owners[static_cast<std::size_t>(line)];
                int end = line;
                while (end + 1 <= stretch.Last && owners[static_cast<std::size_t>(end + 1)].Use == before.Use &&
                       owners[static_cast<std::size_t>(end + 1)].Entry == before.Entry)
                    ++end;
                // A plain article gives up a run inside it that is long enough
                // for a piece of its own and leaves its first and last lines.
                const bool shared = before.Use == LineUse::Plain && end - line + 1 >= 3 &&
                                    edgeOfArticle(before.Entry, line, -1) < line &&
                                    edgeOfArticle(before.Entry, end, 1) > end;
                // With a plain article on 1..10, the run 4..6 is taken, but 1..3 touches the edge
                // and 4..5 is too short. Lines of an earlier composite stay with it.
                if (before.Use == LineUse::Unread || shared)
                    for (int l = line; l <= end; ++l)
                        owners[static_cast<std::size_t>(l)] = {LineUse::Composite, k};
                line = end + 1;
            }
        }
    }
    return owners;
}
