#include "acquisition/batchqueue.h"

#include <QSemaphore>
#include <QTest>

#include <thread>

namespace {

FrameBatch batch(int port, int number)
{
    FrameBatch b;
    b.port = port;
    b.text = QStringLiteral("YY%1T%1E\n").arg(number);
    return b;
}

QStringList framesOf(const std::vector<BatchQueue::Entry> &entries)
{
    QStringList frames;
    for (const BatchQueue::Entry &entry : entries)
        frames << entry.batch.text;
    return frames;
}

} // namespace

class TestBatchQueue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oneWakeUpPerTake();
    void takerWokenForEveryBatch();
};

// However many batches come before the taker gets to them, it is woken once; after a take
// the next batch wakes it again.
void TestBatchQueue::oneWakeUpPerTake()
{
    BatchQueue queue;
    QVERIFY(queue.takeAll().empty());
    QVERIFY(queue.push(7, batch(1, 1)));
    QVERIFY(!queue.push(7, batch(2, 2)));
    QVERIFY(!queue.push(7, batch(1, 3)));
    const std::vector<BatchQueue::Entry> taken = queue.takeAll();
    QCOMPARE(framesOf(taken), (QStringList{QStringLiteral("YY1T1E\n"), QStringLiteral("YY2T2E\n"),
                                           QStringLiteral("YY3T3E\n")}));
    QCOMPARE(taken.at(1).batch.port, 2);
    QCOMPARE(taken.at(1).session, quint64(7));
    QVERIFY(queue.takeAll().empty());
    // An empty take also leaves the next push to wake the taker.
    QVERIFY(queue.push(7, batch(1, 4)));
    QCOMPARE(queue.takeAll().size(), std::size_t(1));
    QVERIFY(queue.push(7, batch(1, 5)));
}

// A taker that takes only when woken still gets every batch, in order, while the pusher
// runs on another thread: no wake-up is lost between a push and a take.
void TestBatchQueue::takerWokenForEveryBatch()
{
    constexpr int total = 200000;
    BatchQueue queue;
    QSemaphore wakeUps;
    std::thread pusher([&] {
        for (int i = 0; i < total; ++i) {
            if (queue.push(7, batch(1, i)))
                wakeUps.release();
        }
    });
    int next = 0;
    bool inOrder = true;
    while (next < total && wakeUps.tryAcquire(1, 5000)) {
        for (const BatchQueue::Entry &entry : queue.takeAll()) {
            inOrder = inOrder && entry.batch.text == QStringLiteral("YY%1T%1E\n").arg(next);
            ++next;
        }
    }
    pusher.join();
    QVERIFY(inOrder);
    QCOMPARE(next, total);
    QVERIFY(queue.takeAll().empty());
}

QTEST_GUILESS_MAIN(TestBatchQueue)
#include "tst_batchqueue.moc"
