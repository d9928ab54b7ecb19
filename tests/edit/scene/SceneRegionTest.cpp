// The region tab on a region database made by the test and a loopback
// place-search service: the China and world sets per language, positions
// searched once and cached, and the temporary marks with their store.
#include "SceneFixture.h"

#include "ResourceTreeView.h"
#include "ZRStringUtil.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QTreeWidgetItemIterator>
#include <QUrl>
#include <osgEarthAnnotation/PlaceNode>

namespace {

// Answers every request with one body and keeps the request lines.
class TipsServer : public QTcpServer
{
public:
    // The default answer holds no places, so a test that leaves it alone gets a search with no
    // result. The text is read when a reply is written, so a test sets it before it triggers the
    // search.
    QByteArray body = "{\"tips\":[]}";
    // One entry per answered request, holding just the request line with its percent escapes
    // decoded, as UTF-8 bytes. Expected text therefore has to be turned into UTF-8 before it is
    // compared.
    QList<QByteArray> requests;

    TipsServer()
    {
        // The server lives in the test's own thread, so a reply goes out only while events are
        // processed. The tests read the requests right after they trigger a search, which works
        // because the search runs the event loop until its answer is there.
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                // A request may arrive in several pieces, so the bytes are gathered per
                // connection. The buffer is freed when the socket object is destroyed, which keeps
                // it valid for as long as the read handler can still run.
                auto* buffer = new QByteArray;
                connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
                // The signal comes from inside the socket's own code, so the socket may only be
                // deleted once control is back in the event loop.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    *buffer += socket->readAll();
                    // A blank line ends the request header. Until it has come the handler just
                    // waits for the next piece, so a header split in two still gives one entry and
                    // one reply.
                    if (!buffer->contains("\r\n\r\n")) {
                        return;
                    }
                    // Decoding makes the Chinese search words readable for the comparison;
                    // "keywords=a%20b" is kept as "keywords=a b".
                    requests << QUrl::fromPercentEncoding(buffer->left(buffer->indexOf("\r\n"))).toUtf8();
                    // The length counts bytes, not characters, which matters for the Chinese names
                    // in a body. The default body gives 11.
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                  QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    // Closing this way still sends what is waiting to be written. The disconnected
                    // signal follows, and through it the socket and its buffer go.
                    socket->disconnectFromHost();
                });
            }
        });
    }
};

} // namespace

class SceneRegion : public SceneFixture
{
protected:
    // The database, the service address and the language are all in place before a test calls
    // bind, because the region tab is filled from them. A test that wants English changes the
    // language before its own bind.
    void SetUp() override
    {
        SceneFixture::SetUp();
        makeDatabase();
        // Without a port argument the system picks a free one, so the address setting can be
        // written only after listening has succeeded.
        ASSERT_TRUE(m_server.listen(QHostAddress::LocalHost));
        ZRStringUtil::setSettingVal("poi/endpoint", QString("http://127.0.0.1:%1").arg(m_server.serverPort()));
        ZRStringUtil::setSettingVal("poi/key", "0123456789abcdef0123456789abcdef");
        ZRStringUtil::setSettingVal("poi/timeout_ms", 3000);
        ZRStringUtil::setLanguageName(":/lang/zh_CN");
        makeScene({});
    }

    // Builds one full chain of four levels, China, Guangdong, Shenzhen, Nanshan, plus Beijing and
    // one foreign province. The tables share one column layout, so a single statement serves them
    // all.
    void makeDatabase()
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fixture");
            db.setDatabaseName(path("data/system/global_area.db"));
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            for (const char* table : {"country", "province", "city", "area"}) {
                ASSERT_TRUE(q.exec(QString("CREATE TABLE %1 (code TEXT, parentCode TEXT, china_name TEXT, "
                                           "china_data TEXT, english_name TEXT, english_data TEXT)")
                                       .arg(table)));
            }
            // A position is stored as "name@longitude latitude" with eight decimals. Beijing alone
            // has one, so it can be flown to without a search, while an empty cell makes a press
            // search. The two countries differ on purpose in their parent code, one empty and one
            // NULL.
            const char* rows[] = {
                "INSERT INTO country VALUES ('CN', '', '中国', '', 'China', '')",
                "INSERT INTO country VALUES ('US', NULL, '美国', '', 'United States', '')",
                "INSERT INTO province VALUES ('CN-BJ', 'CN', '北京市', '北京@116.40000000 39.90000000', 'Beijing', "
                "'Beijing@116.40000000 39.90000000')",
                "INSERT INTO province VALUES ('CN-GD', 'CN', '广东省', '', 'Guangdong', '')",
                "INSERT INTO province VALUES ('US-CA', 'US', '加利福尼亚州', '', 'California', '')",
                "INSERT INTO city VALUES ('CN-GD-SZ', 'CN-GD', '深圳市', '', 'Shenzhen', '')",
                "INSERT INTO area VALUES ('CN-GD-SZ-NS', 'CN-GD-SZ', '南山区', '', 'Nanshan', '')",
            };
            for (const char* row : rows) {
                // The literals are UTF-8, so they are converted explicitly; a failing row is
                // printed to show which one it was.
                ASSERT_TRUE(q.exec(QString::fromUtf8(row))) << row;
            }
            db.close();
        }
        // Qt wants no database handle or query of a connection alive when it is removed. The inner
        // block has ended by now, so both are gone.
        QSqlDatabase::removeDatabase("fixture");
    }

    // Reads one cell over a connection of its own, so the result shows what is really in the file
    // and not what the dock holds in memory. A missing row and an empty cell both come back as an
    // empty string.
    QString cached(const QString& table, const QString& column, const QString& code)
    {
        QString value;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "check");
            db.setDatabaseName(path("data/system/global_area.db"));
            db.open();
            QSqlQuery q(db);
            // Table and column names cannot be bound as values in SQL, so they are put into the
            // text; the code is bound.
            q.prepare(QString("SELECT %1 FROM %2 WHERE code = ?").arg(column, table));
            q.addBindValue(code);
            if (q.exec() && q.next()) {
                value = q.value(0).toString();
            }
        }
        QSqlDatabase::removeDatabase("check");
        return value;
    }

    // Asks the dock anew at each call, so the helpers below keep working after a test has reset
    // the dock and bound it again.
    ResourceTreeView* tree() const { return m_dock->getRegionTree(); }
    // Searches all levels for the region code, which the items carry in their status tip. The
    // result is null for a region not listed, which the tests use to prove absence. Look an item
    // up again after the tab has been re-read, since the old pointer may be gone.
    QTreeWidgetItem* byCode(const QString& code) const
    {
        for (QTreeWidgetItemIterator it(tree()); *it; ++it) {
            if ((*it)->statusTip(0) == code) {
                return *it;
            }
        }
        return nullptr;
    }
    // The marks have a top level item of their own that stands before the regions, so the region
    // root is found by its status tip, "china_region" or "world_region", and not by position.
    QTreeWidgetItem* top() const
    {
        for (int i = 0; i < tree()->topLevelItemCount(); ++i) {
            if (tree()->topLevelItem(i)->statusTip(0).endsWith("_region")) {
                return tree()->topLevelItem(i);
            }
        }
        return nullptr;
    }
    // Reads entries 0 to n - 1 under the key and puts "-" for a missing one. Asking for one entry
    // more than expected thus shows that the list really ends: two marks read with n = 3 end in
    // "-".
    QStringList store(const QString& key, int n)
    {
        QStringList out;
        for (int i = 0; i < n; ++i) {
            out << m_dock->getSettingVal(key + QString::number(i), "-").toString();
        }
        return out;
    }
    // The slot deletes the mark that currentMarkItem points to, so that is set first. The index
    // counts the children of the marks item, which is not the store index once an adopted mark
    // stands among them. The call is direct, so the deletion is complete on return.
    void deleteMark(int i)
    {
        m_dock->currentMarkItem = m_dock->getMarkingItem()->child(i);
        QMetaObject::invokeMethod(m_dock.get(), "on_delNodeRegion");
    }

    TipsServer m_server;
};

TEST_F(SceneRegion, ShowsChinaFirstAndTheWorldAfterTheSwitchPerLanguage)
{
    bind();
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->statusTip(0), "china_region");
    // Guangdong and Beijing are the direct children; the city and the area hang further down and
    // are not counted.
    EXPECT_EQ(toolTips(top()).size(), 2);
    EXPECT_EQ(top()->child(0)->text(0), QString::fromUtf8("北京市"));
    EXPECT_EQ(top()->child(0)->whatsThis(0), "province");
    EXPECT_EQ(byCode("CN-GD-SZ")->whatsThis(0), "city");
    EXPECT_EQ(byCode("CN-GD-SZ-NS")->parent(), byCode("CN-GD-SZ"));
    EXPECT_EQ(byCode("US-CA"), nullptr);

    QMetaObject::invokeMethod(m_dock.get(), "on_worldRegion");
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->statusTip(0), "world_region");
    // A NULL parent code reads as empty: both countries are listed.
    EXPECT_EQ(toolTips(top()).size(), 2);
    EXPECT_NE(byCode("US-CA"), nullptr);
    // The world root has replaced the China root instead of standing beside it.
    EXPECT_EQ(tree()->topLevelItemCount(), 1);

    // The next start in the same language shows the world again; another
    // language has its own store and starts with China.
    m_dock.reset();
    bind();
    EXPECT_EQ(top()->statusTip(0), "world_region");
    m_dock.reset();
    ZRStringUtil::setLanguageName(":/lang/en_US");
    bind();
    EXPECT_EQ(top()->statusTip(0), "china_region");
    EXPECT_EQ(top()->child(0)->text(0), "Beijing");
    // With English names on show, the item also carries the Chinese name after an "@". The search
    // needs it, as the next test shows.
    EXPECT_EQ(top()->child(0)->whatsThis(0), QString::fromUtf8("province@北京市"));
}

// Follows one press all the way: the request goes out, the camera flies to the answer and the
// place is written to the database. The second press has to do with the stored text alone.
TEST_F(SceneRegion, APressSearchesOnceAndCachesTheFoundPlace)
{
    ZRStringUtil::setLanguageName(":/lang/en_US");
    bind();
    m_server.body = QString::fromUtf8("{\"tips\":[{\"name\":\"深圳市\",\"location\":\"114.05,22.55\"}]}").toUtf8();
    QTreeWidgetItem* city = byCode("CN-GD-SZ");
    ASSERT_NE(city, nullptr);
    emit tree()->mousePressItem(city, Qt::LeftButton);
    // English interface: searched with the Chinese names, province first.
    ASSERT_EQ(m_server.requests.size(), 1);
    // The closing "&" marks the end of the keyword, so a longer one, say with the area's name
    // added, would not pass.
    EXPECT_TRUE(m_server.requests.first().contains(QString::fromUtf8("keywords=广东省深圳市&").toUtf8()));
    ASSERT_EQ(m_flights.size(), 1u);
    EXPECT_NEAR(m_flights[0].x(), 114.05, 0.02);
    EXPECT_NEAR(m_flights[0].y(), 22.55, 0.02);
    const QString data = cached("city", "english_data", "CN-GD-SZ");
    // The prefix stops after "114.0", so a small shift from the answered 114.05 is accepted here,
    // as it is by the 0.02 tolerance on the flight.
    EXPECT_TRUE(data.startsWith(QString::fromUtf8("深圳市@114.0"))) << data.toStdString();
    // The found place goes into the column of the interface language alone; the Chinese column of
    // the same row stays empty.
    EXPECT_TRUE(cached("city", "china_data", "CN-GD-SZ").isEmpty());

    emit tree()->mousePressItem(city, Qt::LeftButton);
    EXPECT_EQ(m_server.requests.size(), 1);
    ASSERT_EQ(m_flights.size(), 2u);
    // The cached text keeps eight decimals.
    EXPECT_NEAR(m_flights[1].x(), m_flights[0].x(), 1e-7);
    EXPECT_NEAR(m_flights[1].y(), m_flights[0].y(), 1e-7);

    // A cached row and the right button search nothing.
    emit tree()->mousePressItem(byCode("CN-BJ"), Qt::LeftButton);
    // Guangdong has no stored position, so a left press on it would have searched. This makes it
    // the right item to show that the right button does not.
    emit tree()->mousePressItem(byCode("CN-GD"), Qt::RightButton);
    EXPECT_EQ(m_server.requests.size(), 1);
    // The last flight is still the one to Beijing, so the right press did not move the camera
    // either.
    EXPECT_NEAR(m_flights.back().x(), 116.4, 1e-9);
}

TEST_F(SceneRegion, MarksAreStoredHiddenAndDeletedEachInItsOwnEntry)
{
    bind();
    m_dock->addPlaceNode(1, 2, "a", true, true);
    m_dock->addPlaceNode(3, 4, "b", true, true);
    m_dock->addPlaceNode(5, 6, "c", true, true);
    ASSERT_EQ(m_dock->getPlaceNodes().size(), 3);
    // The marks item is put in front of the region root.
    EXPECT_EQ(tree()->topLevelItem(0), m_dock->getMarkingItem());
    EXPECT_EQ(m_dock->getSettingVal("temporary_marking_count", 0).toInt(), 3);
    EXPECT_EQ(store("temporary_marking", 3),
              (QStringList{"a@1.00000000 2.00000000", "b@3.00000000 4.00000000", "c@5.00000000 6.00000000"}));
    // A mark at the same place is not added twice; the camera goes there.
    m_dock->addPlaceNode(5, 6, "again", true, true);
    EXPECT_EQ(m_dock->getPlaceNodes().size(), 3);

    // Hiding mark 2.
    QTreeWidgetItem* c = m_dock->getMarkingItem()->child(2);
    // The box is cleared before the release signal is sent, so a handler that reads the item's
    // state finds the new one.
    c->setCheckState(0, Qt::Unchecked);
    emit tree()->mouseReleaseItem(c);
    // A node mask of 0 takes the mark out of drawing while it stays in the list and in the map
    // node.
    EXPECT_EQ(m_dock->getPlaceNodes().at(2)->getNodeMask(), 0u);
    EXPECT_FALSE(m_dock->getSettingVal("temporary_marking_show2", true).toBool());

    // Deleting mark 1: mark 2 and its show flag move down.
    deleteMark(1);
    EXPECT_EQ(m_dock->getSettingVal("temporary_marking_count", 0).toInt(), 2);
    // Entries a, b, c become a, c and nothing: c moves from 2 to 1 and the old last entry is
    // removed, not left behind as a copy.
    EXPECT_EQ(store("temporary_marking", 3), (QStringList{"a@1.00000000 2.00000000", "c@5.00000000 6.00000000", "-"}));
    // The cleared flag belonged to entry 2 and now stands at 1, so c stays hidden under its new
    // number.
    EXPECT_EQ(store("temporary_marking_show", 2), (QStringList{"true", "false"}));
    EXPECT_EQ(m_app._mapNode->getNumChildren(), 2u + 2u); // terrain, layers and the two marks

    // A restart brings both back, the second one hidden.
    m_dock.reset();
    bind();
    ASSERT_EQ(m_dock->getPlaceNodes().size(), 2);
    EXPECT_EQ(m_dock->getMarkingItem()->child(1)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(m_dock->getPlaceNodes().at(1)->getNodeMask(), 0u);
    EXPECT_EQ(m_dock->getMarkingItem()->child(1)->toolTip(0), "5.00000000 6.00000000");
}

TEST_F(SceneRegion, AdoptedMarksAreListedButNotStored)
{
    bind();
    m_dock->addPlaceNode(1, 2, "a", true, true);
    // The test holds its own reference, so it can still read the node after the dock has dropped
    // it.
    osg::ref_ptr<osgEarth::Annotation::PlaceNode> adopted = new osgEarth::Annotation::PlaceNode(
        osgEarth::GeoPoint(m_app._map->getSRS()->getGeographicSRS(), 7, 8, 0), "found");
    QMetaObject::invokeMethod(m_dock.get(), "on_recPlaceNode", Q_ARG(osgEarth::Annotation::PlaceNode*, adopted.get()));
    m_dock->addPlaceNode(3, 4, "b", true, true);
    ASSERT_EQ(m_dock->getPlaceNodes().size(), 3);
    // The adopted mark takes place 1 in the tree, so b is tree child 2 but store entry 1. The rest
    // of the test turns on this difference.
    EXPECT_EQ(m_dock->getMarkingItem()->child(1)->toolTip(0), "7.00000000 8.00000000");
    // The store stays dense: b is entry 1.
    EXPECT_EQ(m_dock->getSettingVal("temporary_marking_count", 0).toInt(), 2);
    EXPECT_EQ(store("temporary_marking", 2), (QStringList{"a@1.00000000 2.00000000", "b@3.00000000 4.00000000"}));

    // Hiding the adopted mark touches no stored entry.
    QTreeWidgetItem* found = m_dock->getMarkingItem()->child(1);
    found->setCheckState(0, Qt::Unchecked);
    emit tree()->mouseReleaseItem(found);
    EXPECT_EQ(adopted->getNodeMask(), 0u);
    // Flag 1 belongs to b. Had the tree position been used as the store index, hiding the adopted
    // mark would have cleared it.
    EXPECT_TRUE(m_dock->getSettingVal("temporary_marking_show1", true).toBool());

    // Deleting it leaves the store alone; deleting b then reaches b's entry.
    deleteMark(1);
    EXPECT_EQ(m_dock->getSettingVal("temporary_marking_count", 0).toInt(), 2);
    // With the adopted mark gone, b has moved up to child 1, so the same index now reaches a
    // stored mark and the count drops.
    deleteMark(1);
    EXPECT_EQ(m_dock->getSettingVal("temporary_marking_count", 0).toInt(), 1);
    EXPECT_EQ(store("temporary_marking", 1), QStringList{"a@1.00000000 2.00000000"});

    // The last mark going clears and re-reads the tab.
    deleteMark(0);
    EXPECT_TRUE(m_dock->getPlaceNodes().isEmpty());
    EXPECT_EQ(tree()->topLevelItemCount(), 1);
    EXPECT_NE(top(), nullptr);
    // The default of -1 tells a stored 0 from a missing entry.
    EXPECT_EQ(m_dock->getSettingVal("temporary_marking_count", -1).toInt(), 0);
}

// The results are filed from the last to the first: "two" becomes child 0, and "one" is handled
// last, which leaves the camera at 10, 10.
TEST_F(SceneRegion, SearchMakesAStoredMarkPerResultAndEndsOnTheFirst)
{
    bind();
    m_server.body = "{\"tips\":[{\"name\":\"one\",\"location\":\"10,10\"},{\"name\":\"two\",\"location\":\"20,20\"}]}";
    m_dock->getSearchLineEdit()->setText("x");
    QMetaObject::invokeMethod(m_dock.get(), "on_search");
    ASSERT_EQ(m_dock->getPlaceNodes().size(), 2);
    EXPECT_EQ(m_dock->getMarkingItem()->child(0)->text(0), "two");
    EXPECT_EQ(m_dock->getSettingVal("temporary_marking_count", 0).toInt(), 2);
    ASSERT_FALSE(m_flights.empty());
    EXPECT_NEAR(m_flights.back().x(), 10.0, 0.01);
}

// Beijing has a stored position, so no request is sent. The second double click finds a mark at
// that place already and adds no other.
TEST_F(SceneRegion, DoubleClicksMarkARegionOnceAndThenOnlyFly)
{
    bind();
    QTreeWidgetItem* beijing = byCode("CN-BJ");
    emit tree()->mouseDoubleClickItem(beijing);
    emit tree()->mouseDoubleClickItem(beijing);
    ASSERT_EQ(m_dock->getPlaceNodes().size(), 1);
    // The mark is named by the text before the "@" in the stored position, not by the longer name
    // of the region item.
    EXPECT_EQ(m_dock->getMarkingItem()->child(0)->text(0), QString::fromUtf8("北京"));
    EXPECT_EQ(m_dock->getSettingVal("temporary_marking_count", 0).toInt(), 1);
    // A double click on the mark itself flies to it.
    const size_t before = m_flights.size();
    emit tree()->mouseDoubleClickItem(m_dock->getMarkingItem()->child(0));
    ASSERT_EQ(m_flights.size(), before + 1);
    EXPECT_NEAR(m_flights.back().x(), 116.4, 1e-9);
    EXPECT_TRUE(m_server.requests.isEmpty());
}

TEST_F(SceneRegion, ASearchThatFindsNothingSaysSoAndAddsNothing)
{
    bind();
    QString text;
    // The message box blocks inside on_search with an event loop of its own, so it can be answered
    // only by a timer started beforehand. If no box is found the text stays empty and the check
    // below fails.
    QTimer::singleShot(50, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            text = box->text();
            box->accept();
        }
    });
    m_dock->getSearchLineEdit()->setText("nowhere");
    QMetaObject::invokeMethod(m_dock.get(), "on_search");
    EXPECT_EQ(text, "The place name you searched does not exist, please re-enter!");
    EXPECT_TRUE(m_dock->getPlaceNodes().isEmpty());
    EXPECT_EQ(m_dock->getSettingVal("temporary_marking_count", 0).toInt(), 0);
}
