#include "transport.h"

#include <curl/curl.h>

#include <cstdio>

namespace kestovar::crash_report {

namespace {

std::size_t discard_body(char*, std::size_t size, std::size_t count, void*) { return size * count; }

}  // namespace

Transport::Transport(Dsn dsn, std::string client_name, TransportTimeouts timeouts)
    : dsn_(std::move(dsn)), client_name_(std::move(client_name)), timeouts_(timeouts) {
  static std::once_flag curl_ready;
  std::call_once(curl_ready, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  worker_ = std::thread([this] { run(); });
}

Transport::~Transport() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

void Transport::send(std::string envelope) {
  {
    std::lock_guard lock(mutex_);
    if (queue_.size() >= max_queued) return;
    queue_.push_back(std::move(envelope));
  }
  wake_.notify_one();
}

bool Transport::flush(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return idle_.wait_for(lock, timeout, [this] { return queue_.empty() && !busy_; });
}

void Transport::run() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping with nothing left
    if (stopping_) {
      // The owner already had its flush; what is left is dropped rather than holding up the exit.
      queue_.clear();
      idle_.notify_all();
      return;
    }
    std::string body = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    lock.unlock();
    post(body);
    lock.lock();
    busy_ = false;
    if (queue_.empty()) idle_.notify_all();
  }
}

void Transport::post(const std::string& body) const {
  CURL* curl = curl_easy_init();
  if (!curl) return;
  const std::string auth = dsn_.auth_header(client_name_);
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/x-sentry-envelope");
  headers = curl_slist_append(headers, auth.c_str());
  // No "Expect: 100-continue" round trip: a report sent just before a fatal exit must not wait for it.
  headers = curl_slist_append(headers, "Expect:");
  const std::string url = dsn_.envelope_url();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_POST, 1L);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts_.connect.count()));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeouts_.request.count()));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard_body);
  const CURLcode result = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  if (result != CURLE_OK) {
    std::fprintf(stderr, "crash report not sent: %s\n", curl_easy_strerror(result));
  } else if (status < 200 || status > 299) {
    std::fprintf(stderr, "crash report refused by the service: HTTP %ld\n", status);
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
}

}  // namespace kestovar::crash_report
