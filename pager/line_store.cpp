// The load: two passes over channel 1 and the table in between; and the reading of lines into the
// data area that both passes use.
#include "pager/line_store.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>

namespace pager {

std::string_view LineStore::entry(int index) const {
    return lineTable.text(index);
}

namespace {

// The pieces of a line, each joined to the line so far as a new text.
class LineJoiner {
  public:
    explicit LineJoiner(const std::shared_ptr<DataArea>& area) : area_(area) {}
    void join(std::string_view piece) {
        if (line_.empty()) {
            line_ = StoredText::store(area_, piece);
            return;
        }
        joined_.assign(line_.view());
        joined_.append(piece);
        line_ = StoredText::store(area_, joined_);
    }
    StoredText take() { return std::move(line_); }

  private:
    const std::shared_ptr<DataArea>& area_;
    StoredText line_;
    std::string joined_;
};

StoredText readJoinedLine(FileLayer& files) {
    LineJoiner joiner(files.dataArea());
    files.readLine(kFileChannel, [&joiner](std::string_view piece) { joiner.join(piece); });
    return joiner.take();
}

// The end-of-file test on the file's channel, as the step `step`.
bool endOfFile(FileLayer& files, Step step) {
    const StepUnderWay test(step);
    return files.endOfFile(kFileChannel);
}

}  // namespace

void readLineInto(FileLayer& files, StoredText& target) {
    target = readJoinedLine(files);
}

void readLineInto(FileLayer& files, LineTable& table, int index) {
    table.checkIndex(index);
    table.take(index, readJoinedLine(files));
}

std::int64_t readWholeLinesInto(FileLayer& files, StoredText& target) {
    const std::shared_ptr<DataArea>& area = files.dataArea();
    // Each line's new text is made before the old one gives its room back: with room for two
    // of the longest such texts, no line here can run short of it.
    if (area->freeRoom() + target.room() < 2 * textRoom(kPieceSize)) return 0;
    const FileLayer::WholeLines read = files.readWholeLines(kFileChannel);
    if (read.count == 0) return 0;
    target = StoredText();
    target.replace(area, read.last);
    return read.count;
}

int readWholeLinesInto(FileLayer& files, LineTable& table, int first, int last) {
    const std::shared_ptr<DataArea>& area = files.dataArea();
    int index = first;
    files.readWholeLines(kFileChannel, [&](std::string_view text) {
        if (index > last || textRoom(text.size()) > area->freeRoom()) return false;
        table.replace(index, text);
        ++index;
        return true;
    });
    return index - first;
}

void countLines(FileLayer& files, LineStore& store) {
    LineStore::Load& load = store.load;
    const std::shared_ptr<DataArea>& area = files.dataArea();
    // The first pass reads any number of lines; the table's checks judge the count afterwards.
    // Counted in 64 bits so that no file is too long to count.
    std::int64_t count = store.lineCount;
    const auto keepCount = [&] {
        store.lineCount = count > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                                  : static_cast<int>(count);
    };
    // A device gives its bytes once: its lines are kept for the second pass, one by one, until
    // they are all the second pass can use (KeptLines says why that is enough).
    if (files.channel(kFileChannel).isDevice) load.keptLines.emplace(area->size());
    while (!endOfFile(files, Step::kFirstPassEndTest)) {
        ++count;
        keepCount();  // before the read, which may fail
        const StepUnderWay read(Step::kFirstPassRead);
        readLineInto(files, load.scratch);
        if (load.keptLines && !load.keptLines->enough()) {
            load.keptLines->keep(load.scratch.view());
            continue;
        }
        // The lines that follow whole in what has been read, in bulk, as the same reads.
        count += readWholeLinesInto(files, load.scratch);
        keepCount();
    }
    {
        const StepUnderWay close(Step::kFirstPassClose);
        files.close(kFileChannel);
    }
    // The table's bound comes as a float. A count of 2^24 or more, which the float rounds, is
    // still far beyond 16 bits: the bound's conversion refuses it, ErrorNumber::kOverflow, as
    // it refuses every count from 32768 on.
    const StepUnderWay create(Step::kTableCreate);
    store.lineTable = LineTable::create(area, static_cast<float>(count));
}

void fillLines(FileLayer& files, LineStore& store) {
    LineStore::Load& load = store.load;
    {
        const StepUnderWay open(Step::kSecondOpen);
        if (load.keptLines) {
            // A device is not read again: what the name leads to now does not count.
            KeptLines kept = std::move(*load.keptLines);
            load.keptLines.reset();
            files.openOnKeptLines(kFileChannel, load.fileName.view(), std::move(kept));
        } else {
            files.openForReading(kFileChannel, load.fileName.view());
        }
    }
    while (!endOfFile(files, Step::kSecondPassEndTest)) {
        // A file that grew since the first pass: the lines beyond lineCount are dropped, never
        // read, and the table is all the load keeps. One that shrank leaves the last entries
        // empty.
        if (load.lineIndex == store.lineCount) break;
        ++load.lineIndex;
        const StepUnderWay read(Step::kSecondPassRead);
        readLineInto(files, store.lineTable, load.lineIndex);
        // The lines that follow whole in what has been read, in bulk, as the same reads.
        load.lineIndex +=
            readWholeLinesInto(files, store.lineTable, load.lineIndex + 1, store.lineCount);
    }
}

void loadLines(FileLayer& files, std::string_view fileName, LineStore& store) {
    {
        const StepUnderWay keep(Step::kNameStore);
        store.load.fileName = StoredText::store(files.dataArea(), fileName);
    }
    countLines(files, store);
    fillLines(files, store);
}

}  // namespace pager
