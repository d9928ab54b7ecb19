// Table operations: merge order, first-match lookup, listing and removal.
#include "UserDefineClass.h"
#include "PropertyMapsTestSupport.h"

#include <gtest/gtest.h>

using namespace schema_test;

namespace {

// The three flags are single, document and required, in that order. Only the name and default text
// vary, so two rows that share a name can be told apart by their default text.
keyPropert valueRow(const QString& name, const QString& defaultText = QStringLiteral("default"))
{
    return keyPropert(name, 10, keyPropert::Value, {}, defaultText, true, false, false);
}

keyPropert blockRow(const QString& name)
{
    return keyPropert(name, 11, keyPropert::Block, {}, QStringLiteral("default"), true, false, false);
}

} // namespace

TEST(UserDefineClassMerge, SharedGroupGetsOtherRowsAfterItsOwnWithoutDeduplication)
{
    // P stands in G on both sides with a different default text, which lets the lookup below show
    // whose row comes first.
    PropertyMaps into{{"G", {valueRow("P", "first"), valueRow("Q")}}, {"A", {valueRow("a")}}};
    PropertyMaps from{{"G", {valueRow("R"), valueRow("P", "second")}}, {"Z", {valueRow("z")}}};
    UserDefineClass::connectQPropertMaps(into, from);
    // The rows R and P of the second table are appended in their own order after P and Q, and the
    // second P is kept.
    EXPECT_EQ(order(into, "G"), "P Q R P");
    EXPECT_EQ(groupsOf(into), "A G Z");
    // The repeated P does no harm to lookups: the search stops at the first match, so the row of
    // the receiving table hides the appended one.
    EXPECT_EQ(UserDefineClass::getKeyPropert("P", into).defaultText, "first");
}

TEST(UserDefineClassMerge, EmptySidesAndEmptyGroups)
{
    const PropertyMaps table{{"G", {valueRow("a"), valueRow("b")}}, {"H", {blockRow("c")}}};

    PropertyMaps empty;
    UserDefineClass::connectQPropertMaps(empty, table);
    EXPECT_EQ(empty, table);

    PropertyMaps copy = table;
    UserDefineClass::connectQPropertMaps(copy, PropertyMaps());
    EXPECT_EQ(copy, table);

    // A group empty on both sides disappears; empty on one side only, it holds
    // the other side's rows; present on one side only, it is taken over.
    PropertyMaps left{{"E", {}}, {"F", {}}, {"Only", {}}};
    PropertyMaps right{{"E", {}}, {"F", {valueRow("f")}}};
    UserDefineClass::connectQPropertMaps(left, right);
    // Only survives although it has no rows, because the other table has no group of that name to
    // merge with it.
    EXPECT_EQ(groupsOf(left), "F Only");
    EXPECT_EQ(order(left, "F"), "f");
}

TEST(UserDefineClassLookup, FirstGroupInNameOrderWins)
{
    // Y is written first but X sorts before it. In X the match is the second row, so the search
    // has to go through the whole group before moving on.
    const PropertyMaps table{{"Y", {valueRow("k", "from Y")}}, {"X", {valueRow("j"), valueRow("k", "from X")}}};
    const keyPropert row = UserDefineClass::getKeyPropert("k", table);
    EXPECT_EQ(row.defaultText, "from X");
    EXPECT_EQ(row.kind, keyPropert::Value);
}

TEST(UserDefineClassLookup, UnknownKeyGivesTheNotFoundRow)
{
    const PropertyMaps table{{"G", {valueRow("a")}}};
    // The three keys are an absent name, a name that differs from an existing one only in case,
    // and a null string.
    for (const QString& key : {QStringLiteral("b"), QStringLiteral("A"), QString()}) {
        const keyPropert row = UserDefineClass::getKeyPropert(key, table);
        // The kind of -1 marks the miss. The default text cannot, since ordinary rows may also
        // carry "default".
        EXPECT_EQ(row.kind, -1);
        EXPECT_EQ(row.type, 0);
        EXPECT_TRUE(row.name.isEmpty());
        EXPECT_TRUE(row.options.isEmpty());
        EXPECT_EQ(row.defaultText, "default");
        EXPECT_TRUE(row.single);
        EXPECT_FALSE(row.document);
        EXPECT_FALSE(row.required);
        EXPECT_FALSE(row.rename);
    }
}

TEST(UserDefineClassList, RepeatedNamesAndMissingGroups)
{
    const PropertyMaps table{{"G", {valueRow("a"), valueRow("b"), valueRow("a")}}};
    // The list mirrors the rows one to one, in table order, so a name that stands twice is listed
    // twice.
    EXPECT_EQ(joined(UserDefineClass::getQPropertList("G", table)), "a b a");
    EXPECT_TRUE(UserDefineClass::getQPropertList("H", table).isEmpty());
}

TEST(UserDefineClassRemove, RemovesEveryRowOfTheNameAndItsGroup)
{
    // K is both a row name, used twice in G, and the name of a group. One call must clear all
    // three places.
    const PropertyMaps table{{"G", {valueRow("K"), valueRow("a"), valueRow("K")}}, {"K", {valueRow("x")}}};
    const PropertyMaps result = UserDefineClass::removeKeyPropert("K", "G", table, false);
    EXPECT_EQ(groupsOf(result), "G");
    EXPECT_EQ(order(result, "G"), "a");
    // The argument is a copy: the caller's table is unchanged.
    EXPECT_EQ(order(table, "G"), "K a K");

    // Once K is gone G has no rows left, and a group emptied by a removal is dropped, not kept
    // empty.
    const PropertyMaps lone{{"G", {valueRow("K")}}, {"H", {valueRow("h")}}};
    EXPECT_EQ(groupsOf(UserDefineClass::removeKeyPropert("K", "G", lone, false)), "H");
}

TEST(UserDefineClassRemove, DeepRemovalTakesTheGroupsBelow)
{
    // The way down is P to Q, then from Q to R and S. R and S are value rows, yet their groups go
    // too: the descent follows row names, whatever their kind.
    const PropertyMaps table{{"top", {blockRow("P"), valueRow("keep")}},
                             {"P", {blockRow("Q")}},
                             {"Q", {valueRow("R"), valueRow("S")}},
                             {"R", {valueRow("r")}},
                             {"S", {valueRow("s")}},
                             {"other", {valueRow("o")}}};
    const PropertyMaps deep = UserDefineClass::removeKeyPropert("P", "top", table, true);
    EXPECT_EQ(groupsOf(deep), "other top");
    EXPECT_EQ(order(deep, "top"), "keep");

    // Without the deep flag only the row P and the group P go. Q, R and S stay although no row
    // leads to Q any more.
    const PropertyMaps shallow = UserDefineClass::removeKeyPropert("P", "top", table, false);
    EXPECT_EQ(groupsOf(shallow), "Q R S other top");
}

TEST(UserDefineClassRemove, CyclesEndAndMissingNamesChangeNothing)
{
    // A leads to B and B back to A, so the descent must not enter a group twice. The group top
    // loses its only row and vanishes as well, which leaves nothing.
    const PropertyMaps cycle{{"top", {blockRow("A")}}, {"A", {blockRow("B")}}, {"B", {blockRow("A")}}};
    EXPECT_TRUE(UserDefineClass::removeKeyPropert("A", "top", cycle, true).isEmpty());

    const PropertyMaps table{{"G", {valueRow("a")}}};
    EXPECT_EQ(UserDefineClass::removeKeyPropert("x", "G", table, true), table);
    EXPECT_EQ(UserDefineClass::removeKeyPropert("x", "nowhere", table, true), table);

    // A group named like the key goes whole, whichever group is named.
    const PropertyMaps same{{"G", {valueRow("G"), valueRow("b")}}};
    EXPECT_TRUE(UserDefineClass::removeKeyPropert("G", "G", same, false).isEmpty());
}

TEST(KeyPropert, RenameStartsFalseAndIsSetOnlyExplicitly)
{
    // The last three arguments are the opposite of those in valueRow, so swapped or ignored flags
    // would show.
    keyPropert row("k", 2, keyPropert::Value, {"0", "9", "1"}, "3", false, true, true);
    EXPECT_FALSE(row.rename);
    EXPECT_FALSE(row.single);
    EXPECT_TRUE(row.document);
    EXPECT_TRUE(row.required);
    // Taken before the flag is set, the copy shows that rename belongs to each object and is not
    // shared.
    keyPropert copy = row;
    row.setReName(true);
    EXPECT_TRUE(row.rename);
    EXPECT_FALSE(copy.rename);
}
