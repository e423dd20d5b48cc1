#pragma once
// Registers the bridges' component types with the component type registry, so object templates and scenes
// can name them: "PaymentManager", "SocialNetworkConnector", "OfflineNotifier", "ImageDownloader",
// "ImageSelectProxy", "GameReplayBehavior", "GamePhotoBehavior", "GameWeChatBehavior". Safe to call repeatedly.
void RegisterBridgesComponents();
