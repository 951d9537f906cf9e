#pragma once
// What the measurement run asks of the instrument link.
class IRunLink {
 public:
  virtual ~IRunLink() = default;
  // The link to the instrument is up.
  virtual bool Connected() const = 0;
};
