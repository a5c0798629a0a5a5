#include "platform/sql/sqlrowpipe.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

namespace kiv {
namespace {

// Enough rows per batch that handing one over costs little beside copying it, few enough batches
// that the rows in flight stay a small fraction of any store they fill. 64 batches (16,384 rows
// of a list) let the reading side go on through the keeping side's waits for a core on a busy
// machine; 16 made it stop and the server with it.
constexpr std::size_t kBatchRows = 256;
constexpr std::size_t kBatchBytes = 64 * 1024;
constexpr std::size_t kBatches = 64;
// The keeping side, once it has run dry, sleeps until this many batches are waiting: it keeps up
// easily, and waking it for every batch cost the reading side a system call per batch. From a
// source that sends slowly it takes what there is after kPatience, so that the sink still sees
// rows soon after they came (and can give up on them).
constexpr std::size_t kWakeBatches = kBatches / 2;
constexpr std::chrono::milliseconds kPatience {5};
// What a batch's cells can address.
constexpr std::size_t kMaxBatchBytes = std::numeric_limits<std::int32_t>::max();

class Pipe final : public SqlRowSink
{
public:
    explicit Pipe(std::size_t columns)
        : m_columns(columns)
    {
        for (Batch &batch : m_batches) {
            batch.bytes.reserve(kBatchBytes);
            batch.cells.reset(new Cell[kBatchRows * columns]);
            m_free.push_back(&batch);
        }
        growStage(kBatchBytes, 0);
        m_stage.cells.reset(new Cell[kBatchRows * columns]);
    }

    // The reading side.

    void beginRows(std::span<const SqlColumn>) override
    {
        throw std::logic_error("rows described on the reading side of a pipe");
    }

    void addRow(std::span<const SqlValue> values) override
    {
        // Rows gather where only this thread writes, and cross to the keeping side a batch at a
        // time: stores into lines the other side has read wait for those lines, and the
        // allocator's locks in the reading loop would wait for those stores. One pass over the
        // values: a row that outgrows the stage grows it on the way.
        std::size_t at = m_stage.used;
        Cell *cell = m_stage.cells.get() + m_stage.rows * m_columns;
        for (const SqlValue &value : values) {
            if (value.isTyped()) {
                // The value's eight bytes, and its kind in place of the size.
                if (at + sizeof value.bits > m_stage.capacity)
                    growStage(at + sizeof value.bits, at);
                *cell++ = {std::uint32_t(at), std::int32_t(value.size)};
                std::memcpy(m_stage.bytes.get() + at, &value.bits, sizeof value.bits);
                at += sizeof value.bits;
                continue;
            }
            if (value.isNull()) {
                *cell++ = {0, kNullCell};
                continue;
            }
            const auto size = std::size_t(value.size);
            if (at + size > m_stage.capacity) {
                if (at + size > kMaxBatchBytes)
                    throw std::length_error("a row too long to relay");
                growStage(at + size, at);
            }
            *cell++ = {std::uint32_t(at), std::int32_t(value.size)};
            std::memcpy(m_stage.bytes.get() + at, value.data, size);
            at += size;
        }
        m_stage.used = at;
        if (++m_stage.rows == kBatchRows || at >= kBatchBytes)
            publishStage();
    }

    // The rows gathered so far go over (after the last row, before finish).
    void publishStage()
    {
        if (!m_stage.rows)
            return;
        Batch *batch = acquire();
        batch->bytes.assign(m_stage.bytes.get(), m_stage.bytes.get() + m_stage.used);
        std::memcpy(
            batch->cells.get(), m_stage.cells.get(), m_stage.rows * m_columns * sizeof(Cell));
        batch->rows = m_stage.rows;
        m_stage.used = 0;
        m_stage.rows = 0;
        publish(batch);
    }

    // The end of the reading side, after publishStage: the failure if any.
    void finish(std::exception_ptr failure) noexcept
    {
        const std::lock_guard lock(m_mutex);
        m_failure = failure;
        m_finished = true;
        m_rowsReady.notify_one();
    }

    // The keeping side.

    void deliverTo(SqlRowSink &sink)
    {
        std::vector<SqlValue> values(m_columns);
        while (Batch *batch = take()) {
            const char *bytes = batch->bytes.data();
            const Cell *cell = batch->cells.get();
            for (std::size_t row = 0; row < batch->rows; ++row) {
                for (std::size_t c = 0; c < m_columns; ++c, ++cell) {
                    // An empty value has a data pointer of its own, as the sink expects.
                    if (cell->size >= 0) {
                        values[c] = SqlValue {cell->size ? bytes + cell->offset : "", cell->size};
                    } else if (cell->size == kNullCell) {
                        values[c] = SqlValue();
                    } else {
                        std::uint64_t bits = 0;
                        std::memcpy(&bits, bytes + cell->offset, sizeof bits);
                        values[c] = SqlValue::typed(SqlValue::Kind(cell->size), bits);
                    }
                }
                sink.addRow(values);
            }
            release(batch);
        }
    }

    // After the reading side has finished.
    std::exception_ptr failure() const { return m_failure; }

    void abandon()
    {
        const std::lock_guard lock(m_mutex);
        m_abandoned = true;
        m_space.notify_one();
    }

private:
    // Small, for every cell crosses from one thread's cache to the other's (see kMaxBatchBytes).
    struct Cell
    {
        std::uint32_t offset;
        std::int32_t size; // kNullCell; a typed value's kind (its bits at the offset)
    };
    static constexpr std::int32_t kNullCell = std::numeric_limits<std::int32_t>::min();
    // A batch's cells: kBatchRows rows of m_columns each, the first `rows` of them used.
    struct Batch
    {
        std::vector<char> bytes;
        std::unique_ptr<Cell[]> cells;
        std::size_t rows = 0;
    };
    // The reading side's own batch: its bytes written once each, with no zero fill first.
    struct Stage
    {
        std::unique_ptr<char[]> bytes;
        std::size_t capacity = 0;
        std::size_t used = 0;
        std::unique_ptr<Cell[]> cells;
        std::size_t rows = 0;
    };

    // Room for `needed` bytes, the first `kept` of them copied over.
    void growStage(std::size_t needed, std::size_t kept)
    {
        const std::size_t capacity
            = std::min(kMaxBatchBytes, std::max(needed, m_stage.capacity * 2));
        std::unique_ptr<char[]> bytes(new char[capacity]);
        if (kept)
            std::memcpy(bytes.get(), m_stage.bytes.get(), kept);
        m_stage.bytes = std::move(bytes);
        m_stage.capacity = capacity;
    }

    Batch *acquire()
    {
        std::unique_lock lock(m_mutex);
        m_space.wait(lock, [this] { return m_abandoned || !m_free.empty(); });
        if (m_abandoned)
            throw SqlRowPipe::Abandoned();
        Batch *batch = m_free.back();
        m_free.pop_back();
        return batch;
    }

    void publish(Batch *batch)
    {
        const std::lock_guard lock(m_mutex);
        m_full.push_back(batch);
        if (m_keeperSleeps && m_full.size() >= m_wakeAt)
            m_rowsReady.notify_one();
    }

    // The next batch in order, nil once the reading side has finished and all are taken.
    Batch *take()
    {
        std::unique_lock lock(m_mutex);
        if (!m_finished && m_full.empty()) {
            const auto ready = [this] { return m_finished || m_full.size() >= m_wakeAt; };
            m_keeperSleeps = true;
            m_wakeAt = kWakeBatches;
            if (!m_rowsReady.wait_for(lock, kPatience, ready)) {
                m_wakeAt = 1;
                m_rowsReady.wait(lock, ready);
            }
            m_keeperSleeps = false;
        }
        if (m_full.empty())
            return nullptr;
        Batch *batch = m_full.front();
        m_full.pop_front();
        return batch;
    }

    void release(Batch *batch)
    {
        batch->bytes.clear();
        batch->rows = 0;
        const std::lock_guard lock(m_mutex);
        m_free.push_back(batch);
        m_space.notify_one();
    }

    const std::size_t m_columns;
    std::array<Batch, kBatches> m_batches;
    Stage m_stage;
    std::mutex m_mutex;
    std::condition_variable m_space;
    std::condition_variable m_rowsReady;
    std::vector<Batch *> m_free;
    std::deque<Batch *> m_full;
    std::exception_ptr m_failure;
    bool m_finished = false;
    bool m_abandoned = false;
    bool m_keeperSleeps = false;
    std::size_t m_wakeAt = kWakeBatches; // full batches that wake the sleeping keeping side
};

} // namespace

void SqlRowPipe::relay(std::size_t columns, const std::function<void(SqlRowSink &)> &read,
    SqlRowSink &sink, const std::function<void()> &interrupt)
{
    Pipe pipe(columns);
    std::thread reader;
    try {
        reader = std::thread([&] {
            // Named for profiles and debuggers.
            pthread_setname_np(pthread_self(), "kiv-rowreader");
            std::exception_ptr failure;
            try {
                try {
                    read(pipe);
                } catch (const Abandoned &) {
                    throw;
                } catch (...) {
                    // The rows read before the failure still go over.
                    failure = std::current_exception();
                }
                pipe.publishStage();
            } catch (const Abandoned &) {
                // The keeping side gave up and propagates its own failure.
            } catch (...) {
                failure = std::current_exception();
            }
            pipe.finish(failure);
        });
    } catch (const std::system_error &) {
        read(sink);
        return;
    }
    try {
        pipe.deliverTo(sink);
    } catch (...) {
        pipe.abandon();
        interrupt();
        reader.join();
        throw;
    }
    reader.join();
    if (pipe.failure())
        std::rethrow_exception(pipe.failure());
}

} // namespace kiv
