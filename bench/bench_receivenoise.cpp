// The cost of one small read of line noise (a sensor at the wrong baud rate) into a receive
// buffer that is empty, and into one that already holds its cap of text without a frame.
//
//   bench_receivenoise [bytes per read] [reads per round]
#include "frames/receivebuffer.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Arbitrary bytes, ASCII and not, but never an "E": no frame can ever complete.
QByteArray noise(qsizetype size, quint32 &seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        const auto value = static_cast<char>(seed >> 24);
        byte = value == 'E' ? 'e' : value;
    }
    return bytes;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    const qsizetype readSize = argc > 1 ? std::atol(argv[1]) : 16;
    const qsizetype readsPerRound = argc > 2 ? std::atol(argv[2]) : 20000;
    const int rounds = 7;

    quint32 seed = 2463534242u;
    std::vector<QByteArray> reads;
    reads.reserve(static_cast<size_t>(readsPerRound));
    for (qsizetype i = 0; i < readsPerRound; ++i)
        reads.push_back(noise(readSize, seed));

    ReceiveBuffer full;
    while (full.text().size() < ReceiveBuffer::defaultCapacity) {
        full.appendBytes(noise(4096, seed));
        if (!full.takeFrames().isEmpty())
            return 1;
    }
    // Settle the buffer's storage before anything is timed.
    for (const QByteArray &read : reads) {
        full.appendBytes(read);
        full.takeFrames();
    }

    std::vector<double> emptyNs;
    std::vector<double> fullNs;
    for (int round = 0; round < rounds; ++round) {
        // Empty: each read goes into a buffer of its own, made beforehand; a small pool of
        // them is renewed between timed passes so that they stay in the cache.
        std::vector<ReceiveBuffer> pool(256);
        qint64 emptyTotal = 0;
        QElapsedTimer timer;
        for (size_t i = 0; i < reads.size();) {
            const size_t n = std::min(pool.size(), reads.size() - i);
            timer.start();
            for (size_t k = 0; k < n; ++k) {
                pool[k].appendBytes(reads[i + k]);
                if (!pool[k].takeFrames().isEmpty())
                    return 1;
            }
            emptyTotal += timer.nsecsElapsed();
            i += n;
            for (size_t k = 0; k < n; ++k)
                pool[k] = ReceiveBuffer();
        }
        emptyNs.push_back(double(emptyTotal) / double(readsPerRound));

        // Full: every read goes into the one buffer at its cap, the cost of moving its text
        // now and then included.
        timer.start();
        for (const QByteArray &read : reads) {
            full.appendBytes(read);
            if (!full.takeFrames().isEmpty())
                return 1;
        }
        fullNs.push_back(double(timer.nsecsElapsed()) / double(readsPerRound));
        if (full.text().size() != ReceiveBuffer::defaultCapacity)
            return 1;
    }

    const double empty = median(emptyNs);
    const double capped = median(fullNs);
    std::printf("read of %lld noise bytes, median of %d rounds of %lld reads each\n",
                static_cast<long long>(readSize), rounds, static_cast<long long>(readsPerRound));
    std::printf("into an empty buffer: %.0f ns per read\n", empty);
    std::printf("into a buffer holding %lld characters without a frame: %.0f ns per read\n",
                static_cast<long long>(ReceiveBuffer::defaultCapacity), capped);
    std::printf("full / empty: %.2f\n", capped / empty);
    return 0;
}
