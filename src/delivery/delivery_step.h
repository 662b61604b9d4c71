#pragma once
// Named instants of a delivery, told to an observer so that a test can stop the process exactly there.

#include <functional>

namespace varnel::delivery {

enum class DeliveryStep {
  consigning,  // the key is reserved for the order; the consign page and the consignment come next
  posting,     // the journal says the consignment is being posted; the POST comes next
  consigned,   // the marketplace confirmed the shipment and the journal says so; message and sale come next
  recording,   // inside the transaction that records the sale, before it commits
};
using StepObserver = std::function<void(DeliveryStep)>;

}  // namespace varnel::delivery
