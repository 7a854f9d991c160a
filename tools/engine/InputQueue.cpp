#include "InputQueue.h"

#include <thread>

InputQueue::InputQueue(std::istream& in) {
    std::thread([this, &in] { readLines(in); }).detach();
}

void InputQueue::readLines(std::istream& in) {
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(line);
        count_.store(int(lines_.size()), std::memory_order_release);
        ready_.notify_one();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    ended_.store(true, std::memory_order_release);
    ready_.notify_one();
}

bool InputQueue::tryFront(std::string& line) {
    if (!pending()) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    if (lines_.empty()) return false;
    line.assign(lines_.front());
    return true;
}

bool InputQueue::waitFront(std::string& line) {
    std::unique_lock<std::mutex> lock(mutex_);
    ready_.wait(lock, [this] { return !lines_.empty() || ended_; });
    if (lines_.empty()) return false;
    line.assign(lines_.front());
    return true;
}

void InputQueue::pop() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (lines_.empty()) return;
    lines_.pop_front();
    count_.store(int(lines_.size()), std::memory_order_release);
}

bool InputQueue::next(std::string& line) {
    if (!waitFront(line)) return false;
    pop();
    return true;
}
