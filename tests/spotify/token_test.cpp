// The token request and the saved token and client, against fakeweb.
#include <gtest/gtest.h>


#include <fstream>
#include <string>
#include <vector>

#include "credential_file.h"
#include "encoders.h"
#include "file_checks.h"
#include "os_files.h"
#include "spotify_environment.h"
#include "spotify_token.h"
#include "test_catalogue.h"

namespace {

TEST(GetSpyToken, GivesATokenForTheClient) {
  EXPECT_FALSE(get_spy_token(encoded_client()).empty());
}

TEST(GetSpyToken, ClientsWithoutATokenThrowUnableToGetToken) {
  // Ways for a client to be refused: empty, a known id with the wrong secret, an unknown id, text
  // that is no Base64, and the valid client with a stray quote after it.
  const std::string clients[] = {
      "",
      base64_encode(std::string(test_catalogue::client_id) + ":wrong-secret"),
      base64_encode("unknown:client"),
      "not base64 at all",
      encoded_client() + "\"",
  };
  for (const std::string& client : clients) {
    SCOPED_TRACE(client);
    try {
      // Returning at all is the failure, so ADD_FAILURE stands right after the call. The marker is
      // thrown as a std::string, and the handler catches that type only.
      get_spy_token(client);
      ADD_FAILURE() << "a token came back";
    } catch (const std::string& marker) {
      EXPECT_EQ(marker, "UnableToGetToken");
    }
  }
}

TEST(GetSpyToken, ClientThatWouldBreakItsHeaderRunsNoRequest) {
  std::size_t before = spotify_requests().size();
  // The length 2 is needed for the last tail: built from the literal alone, the string would end
  // at the NUL and leave the valid client unchanged. These clients give an empty token, where a
  // refused one throws.
  for (const std::string& tail : {std::string("\nX-Injected: 1"), std::string("\r"), std::string("\0x", 2)})
    EXPECT_EQ(get_spy_token(encoded_client() + tail), "");
  // Comparing with an empty list shows any request that did go out in the failure message.
  EXPECT_EQ(spotify_requests_since(before), std::vector<std::string>());
}

TEST(GenerateAndSaveSpyToken, PlainAndEncodedClientAreSentAndSavedAlike) {
  for (const std::string& client : {plain_client(), encoded_client()}) {
    SCOPED_TRACE(client);
    temp_folder folder;
    const std::string token_path = folder.file("spotify_token");
    const std::string client_path = folder.file("spotify_client");
    std::string token = generate_and_save_spy_token(token_path, client_path, client, true);
    EXPECT_FALSE(token.empty());
    EXPECT_EQ(read_credential(token_path), token);
    // Whichever form was given, the file holds the Base64 one, so a later run can read it back
    // without knowing how the client was entered.
    EXPECT_EQ(read_credential(client_path), encoded_client());
  }
}

TEST(GenerateAndSaveSpyToken, CredentialFilesHoldNoSecretInTheClearAndAreUserOnly) {
  temp_folder folder;
  const std::string token_path = folder.file("spotify_token");
  const std::string client_path = folder.file("spotify_client");
  std::string token = generate_and_save_spy_token(token_path, client_path, plain_client(), true);
  ASSERT_FALSE(token.empty());
  // The newline keeps the end of one file and the start of the other from forming a match
  // together.
  std::string both = file_text(token_path) + "\n" + file_text(client_path);
  // The Base64 form of the token is on the list as well, so merely encoding it before saving would
  // fail the test.
  for (const std::string& secret : {token, std::string(test_catalogue::client_id),
                                    std::string(test_catalogue::client_secret), encoded_client(),
                                    base64_encode(token)})
    EXPECT_EQ(both.find(secret), std::string::npos) << secret;
  // 0600 is read and write for the owner and nothing for group or others.
  EXPECT_EQ(file_mode(token_path), 0600u);
  EXPECT_EQ(file_mode(client_path), 0600u);
}

TEST(GenerateAndSaveSpyToken, EmptyClientTakesTheSavedOne) {
  temp_folder folder;
  const std::string token_path = folder.file("spotify_token");
  const std::string client_path = folder.file("spotify_client");
  // Only the client is saved beforehand; the empty client passed below has to be filled from this
  // file for a token to come back.
  ASSERT_TRUE(save_credential(client_path, encoded_client()));
  EXPECT_FALSE(generate_and_save_spy_token(token_path, client_path, "", true).empty());
}

TEST(GenerateAndSaveSpyToken, SaveOffTouchesNothing) {
  temp_folder folder;
  const std::string token_path = folder.file("spotify_token");
  const std::string client_path = folder.file("spotify_client");
  // The token is still fetched and returned; the false only turns the saving off.
  EXPECT_FALSE(generate_and_save_spy_token(token_path, client_path, plain_client(), false).empty());
  EXPECT_FALSE(platform_exists(token_path));
  EXPECT_FALSE(platform_exists(client_path));
}

TEST(GenerateAndSaveSpyToken, NoTokenSavesNothing) {
  temp_folder folder;
  const std::string token_path = folder.file("spotify_token");
  const std::string client_path = folder.file("spotify_client");
  // The exception has to come before either file is written, so a refused client leaves no trace
  // on disk.
  EXPECT_THROW(generate_and_save_spy_token(token_path, client_path, "unknown:client", true), std::string);
  EXPECT_FALSE(platform_exists(token_path));
  EXPECT_FALSE(platform_exists(client_path));
}

TEST(TokenClientSaver, EqualTokenAppendsNothingButBothFilesStayUserOnly) {
  temp_folder folder;
  const std::string token_path = folder.file("spotify_token");
  const std::string client_path = folder.file("spotify_client");
  token_client_saver(token_path, client_path, "token-1", "client-1");
  // The raw bytes are kept, not the credentials read back, because a second copy appended to the
  // file could still read back as the same value.
  std::string token_before = file_text(token_path);
  std::string client_before = file_text(client_path);
  ::chmod(token_path.c_str(), 0644);
  ::chmod(client_path.c_str(), 0644);

  // The modes were loosened to 0644 just before, so this call has to restore 0600 on both files
  // even though it has nothing new to write.
  token_client_saver(token_path, client_path, "token-1", "client-1");
  EXPECT_EQ(file_text(token_path), token_before);
  EXPECT_EQ(file_text(client_path), client_before);
  EXPECT_EQ(file_mode(token_path), 0600u);
  EXPECT_EQ(file_mode(client_path), 0600u);

  // A changed token touches its own file only: reading gives the new token, while the client file
  // keeps the same bytes.
  token_client_saver(token_path, client_path, "token-2", "client-1");
  EXPECT_EQ(read_credential(token_path), "token-2");
  EXPECT_EQ(file_text(client_path), client_before);
}

TEST(TokenClientSaver, EmptyClientLeavesTheSavedClientInForce) {
  temp_folder folder;
  const std::string token_path = folder.file("spotify_token");
  const std::string client_path = folder.file("spotify_client");
  token_client_saver(token_path, client_path, "token-1", "client-1");
  // An empty client means none was given, so it must not replace the saved one while the new token
  // is stored.
  token_client_saver(token_path, client_path, "token-2", "");
  EXPECT_EQ(read_credential(token_path), "token-2");
  EXPECT_EQ(read_credential(client_path), "client-1");
}

}  // namespace
