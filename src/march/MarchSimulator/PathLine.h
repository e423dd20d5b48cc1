#pragma once
// One straight stretch of a march route: its ends in world space, their ground heights, and the range of
// route points it covers.
namespace MarchSimulator {

class PathLine {
 public:
  // The seventh value is accepted and not used.
  PathLine(float fromX, float fromZ, float toX, float toZ, int startIndex, int endIndex, float unused = 0.0f);
  virtual ~PathLine() = default;

  int StartIndex() const { return startIndex_; }
  // One past the last point of the line.
  int EndIndex() const { return endIndex_; }
  float FromX() const { return fromX_; }
  float FromY() const { return fromY_; }
  float FromZ() const { return fromZ_; }
  float ToX() const { return toX_; }
  float ToY() const { return toY_; }
  float ToZ() const { return toZ_; }
  // The two ends' heights differ by more than 0.1.
  bool DifferentY() const { return differentY_; }

  void SetFrom(float x, float y, float z);
  void SetTo(float x, float y, float z);
  void CompareY();
  void SetStart(int index) { startIndex_ = index; }
  void SetEnd(int index) { endIndex_ = index; }
  void AddOffset(int n) {
    startIndex_ += n;
    endIndex_ += n;
  }

 protected:
  int startIndex_;
  int endIndex_;
  float fromX_;
  float fromY_ = 0.0f;
  float fromZ_;
  float toX_;
  float toY_ = 0.0f;
  float toZ_;
  bool differentY_ = false;
};

}  // namespace MarchSimulator
