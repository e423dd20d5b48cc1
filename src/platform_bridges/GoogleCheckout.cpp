/*
 * Forwards store operations to static Java methods through Utils::ExecutionAndroidApi, passing the
 * arguments by position.
 */
#include "platform_bridges/GoogleCheckout.h"

#include "foundation/Utils.h"

using Vantor::Utils;

void GoogleCheckout::InitializePayment(const std::string& objectName, const std::string& methodName) {
  Utils::ExecutionAndroidApi(kBridgeClass, "initSDK", {objectName, methodName});
}

void GoogleCheckout::GetChannelProducts(const std::string& products) {
  Utils::ExecutionAndroidApi(kBridgeClass, "initProductList", {products});
}

void GoogleCheckout::ChannelPay(const Bill& bill) {
  // Only the order, the product and the subscription value are sent, in that order; the bill's
  // price and user are not passed.
  Utils::ExecutionAndroidApi(kBridgeClass, "pay", {bill.OrderId, bill.ProductId, bill.subscription});
}

void GoogleCheckout::ConfirmPay(const std::string& productId) {
  Utils::ExecutionAndroidApi(kBridgeClass, "consumeProduct", {productId});
}
