// Provisional: replaced by the real book.
#include "ai/OpeningBook.h"

#include <cstring>

PositionTable::PositionTable(int capacity_)
    : entries(new BookEntry[capacity_]), capacity(capacity_) {
    clear();
}
PositionTable::~PositionTable() {
    delete[] entries;
}
void PositionTable::clear() {
    std::memset(entries, 0, sizeof(BookEntry) * capacity);
}
bool PositionTable::insertEntry(BookEntry) {
    return false;
}
int PositionTable::hashPosition(const uint8_t*) const {
    return 0;
}
OpeningBook::OpeningBook() : PositionTable(Capacity) {}
bool OpeningBook::readBook() {
    return false;
}
bool OpeningBook::readBook(const char*) {
    return false;
}
bool OpeningBook::findMove(Game&, MoveWord&) {
    return false;
}
void OpeningBook::flipRanksAndSides(uint8_t*) {}
void OpeningBook::mirrorFiles(uint8_t*) {}
