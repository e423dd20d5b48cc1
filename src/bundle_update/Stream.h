#pragma once
// A byte stream as the patcher's stream form reads and writes it, and the file stream that serves it.
// Failures of the underlying file are thrown as std::runtime_error.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Vantor {

class Stream {
 public:
  enum class SeekOrigin { Begin, Current, End };

  virtual ~Stream() = default;

  virtual bool CanRead() const = 0;
  virtual bool CanSeek() const = 0;
  virtual bool CanWrite() const = 0;

  // Up to count bytes into buffer; 0 only at the end of the stream.
  virtual size_t Read(uint8_t* buffer, size_t count) = 0;
  // All of the bytes.
  virtual void Write(const uint8_t* data, size_t count) = 0;

  // For seekable streams.
  virtual int64_t Length() const = 0;
  virtual int64_t Position() const = 0;
  // The new position from the origin; a position before the start is refused (std::out_of_range).
  virtual int64_t Seek(int64_t offset, SeekOrigin origin) = 0;
  void SetPosition(int64_t position) { Seek(position, SeekOrigin::Begin); }
};

// A file opened for reading (others may read and write it meanwhile) or created for writing.
class FileStream : public Stream {
 public:
  // Null, with the reason, when the file cannot be opened or is not a plain file.
  static std::unique_ptr<FileStream> OpenRead(const std::string& path, std::string* error = nullptr);
  // Creates or truncates the file (mode 0644 before the umask).
  static std::unique_ptr<FileStream> Create(const std::string& path, std::string* error = nullptr);

  ~FileStream() override;
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  bool CanRead() const override { return !writable_; }
  bool CanSeek() const override { return true; }
  bool CanWrite() const override { return writable_; }
  size_t Read(uint8_t* buffer, size_t count) override;
  void Write(const uint8_t* data, size_t count) override;
  int64_t Length() const override;
  int64_t Position() const override { return position_; }
  int64_t Seek(int64_t offset, SeekOrigin origin) override;

  const std::string& path() const { return path_; }

 private:
  FileStream(int fd, std::string path, bool writable);

  int fd_;
  std::string path_;
  bool writable_;
  int64_t position_ = 0;
};

}  // namespace Vantor
