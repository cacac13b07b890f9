// The load: two passes over channel 1, the table in between, and the page counts.
#include "pager/line_store.h"

#include <cstdint>
#include <limits>

namespace pager {

std::string_view LineStore::entry(int index) const {
    return lineTable.text(index);
}

namespace {

// The end-of-file test on the file's channel, as the step `step`.
bool endOfFile(FileLayer& files, Step step) {
    const StepUnderWay test(step);
    return files.endOfFile(kFileChannel);
}

}  // namespace

PageCounts pageCountsFor(int lineCount) {
    PageCounts counts;
    counts.pageCount = lineCount / kLinesPerPage;
    counts.pageRemainder = lineCount % kLinesPerPage;
    if (counts.pageRemainder > 0) counts.pageCount += 1;
    return counts;
}

void countLines(FileLayer& files, LineStore& store) {
    // The first pass reads any number of lines; the table's checks judge the count afterwards.
    // Counted in 64 bits so that no file is too long to count.
    std::int64_t count = store.lineCount;
    const auto keepCount = [&] {
        store.lineCount = count > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                                  : static_cast<int>(count);
    };
    while (!endOfFile(files, Step::kFirstPassEndTest)) {
        ++count;
        keepCount();  // before the read, which may fail
        const StepUnderWay read(Step::kFirstPassRead);
        files.readLine(kFileChannel, store.scratch);
        // The lines that follow whole in what has been read, in bulk, as the same reads.
        count += files.readBufferedLines(kFileChannel, store.scratch);
        keepCount();
    }
    {
        const StepUnderWay close(Step::kFirstPassClose);
        files.close(kFileChannel);
    }
    // As a single-precision value, as the table's bound comes: a count of 2^24 or more (which
    // that value could not even have reached) is far outside 16 bits all the same:
    // ErrorNumber::kOverflow.
    const StepUnderWay create(Step::kTableCreate);
    store.lineTable = files.createLineTable(static_cast<float>(count));
}

void fillLines(FileLayer& files, LineStore& store) {
    {
        const StepUnderWay open(Step::kSecondOpen);
        files.openForReading(kFileChannel, store.fileName.view());
    }
    while (!endOfFile(files, Step::kSecondPassEndTest)) {
        // A file that grew since the first pass: the lines beyond lineCount are dropped, never
        // read, and the table is all the load keeps. One that shrank leaves the last entries
        // empty.
        if (store.lineIndex == store.lineCount) break;
        ++store.lineIndex;
        const StepUnderWay read(Step::kSecondPassRead);
        files.readLine(kFileChannel, store.lineTable, store.lineIndex);
        // The lines that follow whole in what has been read, in bulk, as the same reads.
        store.lineIndex += files.readBufferedLines(kFileChannel, store.lineTable,
                                                   store.lineIndex + 1, store.lineCount);
    }
    const PageCounts counts = pageCountsFor(store.lineCount);
    store.pageCount = counts.pageCount;
    store.pageRemainder = counts.pageRemainder;
}

void loadLines(FileLayer& files, std::string_view fileName, LineStore& store) {
    {
        const StepUnderWay keep(Step::kNameStore);
        store.fileName = files.storeText(fileName);
    }
    countLines(files, store);
    fillLines(files, store);
}

}  // namespace pager
